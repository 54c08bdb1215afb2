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

// A mail of a bin that was moved there from the inbox.
struct BinnedMail {
  uint32_t uid = 0;  // in the bin
  std::string message_id;
  uint32_t inbox_uid = 0;  // the one it had in the inbox, under which what was known of it stays
};
PLIVET_RECORD(BinnedMail, uid, message_id, inbox_uid)

// A folder that the server is asked to rename, noted before it is, so that what is stored of it can still
// follow it when the process stops in between.
struct PendingRename {
  std::string from;
  std::string to;
  std::string delimiter;  // under which its subfolders lie; empty when it has none

  bool operator==(const PendingRename&) const = default;
};
PLIVET_RECORD(PendingRename, from, to, delimiter)

}  // namespace plivet

// The local copy of the server's folders. Nothing here rewrites a row that would stay the same.
namespace plivet::store {

// Mail fetched whole, which replaces what is stored of it. Each mail names its account, and one stored
// already keeps its date and the time at which it came. A mail stored for the first time since its folder was
// renumbered takes back what was set aside of it (`forget_folder`). Mail of an account that is no longer
// there fails with `no_such_account`. All or none.
void upsert_messages(Store& store, std::string_view folder, const std::vector<ParsedMail>& mails);
// Mail fetched as previews. A mail never changes under its UID, so a preview of one that is stored already,
// maybe whole, brings only its seen flag. Search hits are stored under a label of their own: `found_in` names
// the folder searched, whose copy of a hit they take. All or none.
void upsert_previews(Store& store, std::string_view folder, const std::vector<ParsedMail>& mails,
                     std::optional<std::string_view> found_in = std::nullopt);

UidSet local_uids(Store& store, std::string_view account_id, std::string_view folder);
// Those of the hits stored under a search label that the last search of its folder stored whole. A hit stored
// as a preview, which was not sent mail then, may be sent mail since.
UidSet whole_hits(Store& store, std::string_view account_id, std::string_view label);
void save_whole_hits(Store& store, std::string_view account_id, std::string_view label,
                     const std::vector<uint32_t>& uids);
std::optional<uint32_t> oldest_unseen_uid(Store& store, std::string_view account_id, std::string_view folder);

// Those of the server's seen marks that differ from the stored ones. A synchronisation reads them before it
// downloads new mail and writes them afterwards, so that a mark the user makes meanwhile is not undone by
// what the server said before it.
std::vector<SeenState> seen_changes(Store& store, std::string_view account_id, std::string_view folder,
                                    const std::vector<SeenState>& on_server);
void update_seen(Store& store, std::string_view account_id, std::string_view folder,
                 const std::vector<SeenState>& states);
// Flags these mails of the folder and no others.
void sync_flagged(Store& store, std::string_view account_id, std::string_view folder,
                  const std::vector<uint32_t>& flagged);

// Deletes the mails from `lowest_uid` up that the server no longer has, and answers how many. Their verdicts
// and the user's decisions stay. Mails from `unlisted_from` up, UIDs that the server had not given yet when
// it listed the folder, are left alone: another operation, such as an undo, may have stored them since.
std::size_t drop_vanished(Store& store, std::string_view account_id, std::string_view folder,
                          const std::vector<uint32_t>& on_server, uint32_t lowest_uid,
                          std::optional<int64_t> unlisted_from = std::nullopt);

std::optional<FolderState> folder_state(Store& store, std::string_view account_id, std::string_view folder);
// The UIDVALIDITY under which the stored UIDs of the folder were learnt, 0 when none is known.
uint32_t stored_uid_validity(Store& store, std::string_view account_id, std::string_view folder);
void save_folder_state(Store& store, std::string_view account_id, std::string_view folder, FolderState state);

void delete_messages_up_to(Store& store, std::string_view account_id, std::string_view folder,
                           uint32_t max_uid);

// Notes, before their rows are deleted, that these inbox mails were moved to the folder `to`. What was known
// of each stays under its inbox UID, and follows it there once it is stored in the inbox again, however it
// came back.
void note_leaving_inbox(Store& store, std::string_view account_id, const std::vector<uint32_t>& inbox_uids,
                        std::string_view to);
// The inbox UID under which what was known of this mail of `folder` waits for its return to the inbox: the
// one that it takes back there.
std::optional<uint32_t> inbox_uid_before(Store& store, std::string_view account_id, std::string_view folder,
                                         uint32_t uid);
// Takes the inbox mail once known under this UID out of the local folder that its choice or the model's label
// gave it.
void forget_inbox_folder(Store& store, std::string_view account_id, uint32_t inbox_uid);
// Before their rows are deleted, moves on to the folder `to` the notes of those of these mails of `from` that
// came from the inbox, as far as the stored copy of `from` says which mail each UID is.
void follow_left_inbox(Store& store, std::string_view account_id, std::string_view from,
                       const std::vector<uint32_t>& uids, std::string_view to);
// The same for the mails of these Message-IDs.
void follow_left_inbox_by_id(Store& store, std::string_view account_id, std::string_view from,
                             const std::vector<std::string>& message_ids, std::string_view to);
// Those of these mails of the bin that were moved there from the inbox, as far as the bin's stored copy says
// which mail each UID is.
std::vector<BinnedMail> binned_mails(Store& store, std::string_view account_id, std::string_view bin,
                                     const std::vector<uint32_t>& uids);
// Whether the bin holds mails moved there from the inbox, as far as is known.
bool holds_binned_mail(Store& store, std::string_view account_id, std::string_view bin);
// Once the bin has been emptied, deletes what was known of the mails that went there before `emptied_at` and
// whose Message-IDs are among `deleted_ids` once for each such mail, except those that its stored copy still
// holds or whose Message-IDs are among `spared_ids`. All or none.
void forget_binned(Store& store, std::string_view account_id, std::string_view bin, Instant emptied_at,
                   const std::vector<std::string>& deleted_ids, const std::vector<std::string>& spared_ids);

// For a mail that left the folder and came back: its verdict, the user's decisions and the replies and
// forwards scheduled for it follow it.
void rekey_local_rows(Store& store, std::string_view account_id, std::string_view folder, uint32_t old_uid,
                      uint32_t new_uid);

// For when the folder's UIDs have come to name other mails: deletes, all or none, whatever is attached to a
// UID, except what only Plivet knows of a mail that its Message-ID can find again. That is set aside until
// the mail is stored under its new UID, and goes at the next renumbering if it never is. A forward scheduled
// for one of the folder's mails waits aside too if it keeps that mail's Message-ID, and otherwise, like a
// reply for a mail that cannot be found again, keeps its text but is given up.
void forget_folder(Store& store, std::string_view account_id, std::string_view folder);

// Before the server is asked to rename the folder. Only for an account that is stored.
void note_rename(Store& store, std::string_view account_id, const PendingRename& rename);
// For a rename that the server did not make.
void drop_rename_note(Store& store, std::string_view account_id, const PendingRename& rename);
bool has_pending_renames(Store& store, std::string_view account_id);
// For a folder that the server has renamed, with its subfolders under its delimiter: their mails, what is
// known of them, the replies and forwards scheduled for them, the records of a bin among them, the filing
// hints that name them and the account's Sent folder if it is one of them follow them to their new paths, and
// the rename's note goes. All or none.
void follow_renamed_folder(Store& store, std::string_view account_id, const PendingRename& rename);
// Against the paths that the server now lists, the renames that were noted and not followed: one whose new
// path is listed and old path is not is followed; any other was not made, or was taken back, and its note
// goes.
void settle_renames(Store& store, std::string_view account_id, const std::vector<std::string>& listed);
// For a folder deleted from the server, which leaves its subfolders be: deletes its mails and what is known
// of them. All or none.
void drop_deleted_folder(Store& store, std::string_view account_id, std::string_view folder);

// Whether a place is where `forget_folder` set a mail aside, which is no folder of the server's.
bool is_set_aside(std::string_view folder);
// Whether what was known of the folder's mail with this UID waits aside for the mail to be stored again: the
// UID is one of the numbering before, which a mail of the new one may be given.
bool awaits_renumbered_mail(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid);

}  // namespace plivet::store
