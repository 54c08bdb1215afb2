#pragma once

#include "app/mirror/fetch.hpp"
#include "app/services/services.hpp"

namespace plivet::sync {

// Deletes the stored mails that are gone, as far as the UIDs of the newest of a folder's `exists` mails show,
// below `unlisted_from` (`FolderCopy::unlisted_from`).
void drop_departed(Store& store, std::string_view account_id, std::string_view folder, const Uids& newest,
                   std::optional<uint32_t> exists, std::optional<int64_t> unlisted_from = std::nullopt);

// For mail of a folder other than the inbox read outside its synchronisation, before it is stored: the folder
// is forgotten if its UIDs have come to name other mails, and its UIDVALIDITY is kept for the next time.
void follow_numbering(Store& store, std::string_view account_id, std::string_view folder,
                      const NewestMails& newest);

// Both of these answer how many of the mails they looked at were not stored yet.

// Makes the copy of a folder's `limit` newest mails follow the server: new ones are stored as previews, seen
// marks are updated and vanished mails deleted. Mails that `leave_out` names are not fetched.
std::size_t sync_folder(const Services& services, ImapSession& session, std::string_view account_id,
                        std::string_view folder, uint32_t limit,
                        const std::function<bool(uint32_t uid)>& leave_out = nullptr);

// Stores the `limit` newest sent mails, whole and as seen, deleting none, and remembers the folder.
std::size_t sync_sent_folder(const Services& services, ImapSession& session, std::string_view account_id,
                             std::string_view folder, uint32_t limit);

}  // namespace plivet::sync
