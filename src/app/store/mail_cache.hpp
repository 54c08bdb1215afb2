#pragma once

#include <unordered_set>

#include "app/store/store.hpp"
#include "core/email.hpp"

namespace plivet {

struct SeenState {
  uint32_t uid = 0;
  bool seen = false;
};

struct ParsedMail {
  uint32_t uid = 0;
  bool seen = false;
  EmailMessage email;
};

// Where the last synchronisation left a folder.
struct FolderState {
  uint32_t uid_validity = 0;  // 0 when the server gives none
  uint32_t last_uid = 0;
};

using UidSet = std::unordered_set<uint32_t>;

}  // namespace plivet

// The local copy of the server's folders. Nothing here rewrites a row that would stay the same.
namespace plivet::store {

// Mail fetched whole, which replaces what is stored of it. Each mail names its account, and one stored
// already keeps its date and the time at which it came. All or none.
void upsert_messages(Store& store, std::string_view folder, const std::vector<ParsedMail>& mails);
// Mail fetched as previews. A mail never changes under its UID, so a preview of one that is stored already,
// maybe whole, brings only its seen flag. Search hits are stored under a label of their own: `found_in` names
// the folder searched, whose copy of a hit they take. All or none.
void upsert_previews(Store& store, std::string_view folder, const std::vector<ParsedMail>& mails,
                     std::optional<std::string_view> found_in = std::nullopt);

UidSet local_uids(Store& store, std::string_view account_id, std::string_view folder);
std::optional<uint32_t> oldest_unseen_uid(Store& store, std::string_view account_id, std::string_view folder);

void update_seen(Store& store, std::string_view account_id, std::string_view folder,
                 const std::vector<SeenState>& states);
// Flags these mails of the folder and no others.
void sync_flagged(Store& store, std::string_view account_id, std::string_view folder,
                  const std::vector<uint32_t>& flagged);

// Deletes the mails from `lowest_uid` up that the server no longer has, and answers how many. Their verdicts
// and the user's decisions stay.
std::size_t drop_vanished(Store& store, std::string_view account_id, std::string_view folder,
                          const std::vector<uint32_t>& on_server, uint32_t lowest_uid);

std::optional<FolderState> folder_state(Store& store, std::string_view account_id, std::string_view folder);
void save_folder_state(Store& store, std::string_view account_id, std::string_view folder, FolderState state);

void delete_messages_up_to(Store& store, std::string_view account_id, std::string_view folder,
                           uint32_t max_uid);

// For a mail that left the folder and came back: its verdict, the user's decisions and the replies and
// forwards scheduled for it follow it.
void rekey_local_rows(Store& store, std::string_view account_id, std::string_view folder, uint32_t old_uid,
                      uint32_t new_uid);

// For when the folder's UIDs have come to name other mails: deletes, all or none, whatever is attached to a
// UID. A reply or a forward scheduled for one of them keeps its text but is given up.
void forget_folder(Store& store, std::string_view account_id, std::string_view folder);

}  // namespace plivet::store
