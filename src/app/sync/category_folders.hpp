#pragma once

#include "app/services/services.hpp"

// Files mail into the server folders that are linked to the user's categories. None of this takes the
// account's lock.
namespace plivet::links {

// The server path of a category's folder, whose missing levels are created.
std::string ensure_category_folder(const Services& services, std::string_view account_id,
                                   std::string_view category_path);

// The server would not make, or take mail into, the folder of any category whose mail was to move.
struct FoldersRefused : Error {
  using Error::Error;
};

// Moves up to 300 of the inbox's mails that are filed, have a category and no star, if the user has asked for
// it, and answers how many. A mail with a reminder still to come or a reply being written stays. A category
// whose folder the server refuses to make, or to take mail into, is passed over; the refusal is reported when
// no other category's mail moved.
std::size_t file_to_server_folders(const Services& services, std::string_view account_id);

// Updates the local copy of each linked folder, and answers how many mails were new. The failure of a folder
// is reported only when no other brought anything.
std::size_t read_linked_folders(const Services& services, std::string_view account_id);

// Moves and reads back at once.
std::size_t file_filed_now(const Services& services, std::string_view account_id);

// Moves one mail to the folder of a category, or without one back to the inbox. Fails when the mail is no
// longer in `folder`.
void file_in_category(const Services& services, std::string_view account_id, std::string_view folder,
                      uint32_t uid, const std::optional<std::string>& folder_id);

struct PendingMove {
  std::string account_email;
  std::string category_path;
  std::size_t count = 0;
};

struct ServerFiling {
  bool enabled = false;
  std::vector<PendingMove> pending;  // what would be moved, even while it is off
};
PLIVET_RECORD(ServerFiling, enabled, pending)

ServerFiling folders_to_server(Store& store);
void set_folders_to_server(Store& store, bool enabled);

}  // namespace plivet::links

// An array of its three values.
template <>
struct plivet::json::Codec<plivet::links::PendingMove> {
  static void write(Writer& writer, const links::PendingMove& move);
};
