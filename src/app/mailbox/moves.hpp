#pragma once

#include <functional>

#include "app/services/services.hpp"
#include "mail/imap/syntax.hpp"

namespace plivet::mailbox {

// Moves mail on the server, then drops its local rows and adjusts the cached counts of both folders, with
// what `along` writes once some mail has moved, given the UIDs that did, all in one step that a store unable
// to follow does not make fail (`Store::follow_up`). A move that fails halfway still does all this for the
// mail that went before the failure. Mail that leaves the inbox is noted with the folder that holds it, so
// that what was known of it follows it back, and so is mail that came from there and moves on. Answers the
// number of mails moved: one that has left the folder since it was listed is passed over, and neither its row
// nor the counts change for it.
uint32_t move_messages_between_folders(const Services& services, std::string_view account_id,
                                       std::string_view from, const Uids& uids, std::string_view to,
                                       const std::function<void(const Uids& moved)>& along = nullptr);

// Whether the folder at `path` is one of the account's bins, as its stored list of folders says.
bool is_bin_folder(Store& store, std::string_view account_id, std::string_view path);

// Of all the mail that the folder holds now, ascending.
Uids server_uids(const Services& services, std::string_view account_id, std::string_view folder);

}  // namespace plivet::mailbox
