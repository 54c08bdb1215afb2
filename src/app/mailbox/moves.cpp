#include "app/mailbox/moves.hpp"

#include "app/mailbox/session.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/marks.hpp"
#include "app/store/remote_folders.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::mailbox {
namespace {

// The moved mails leave the stored copy of `from`, and the cached counts of both folders follow. So do those
// the server no longer held, which another mail program has moved or deleted. The server has done its part:
// told otherwise, the user would lose the undo for mail that did move. A store that cannot follow is set
// right by the next passage, without the bin's notes.
void follow_move(Store& store, std::string_view account_id, std::string_view from, const Uids& uids,
                 const Uids& gone, std::string_view to, const std::function<void(const Uids&)>& along) {
  store.follow_up("[déplacement] fait sur le serveur, pas dans la liste", [&] {
    for (uint32_t uid : gone) store::delete_message_row(store, account_id, from, uid);
    // So that what was known of the mails follows them back to the inbox.
    if (from == inbox_folder) {
      store::note_leaving_inbox(store, account_id, uids, to);
    } else if (to != inbox_folder) {
      store::follow_left_inbox(store, account_id, from, uids, to);
    }
    int64_t total = static_cast<int64_t>(uids.size()), unseen = 0;
    for (uint32_t uid : uids) unseen += store::delete_message_row(store, account_id, from, uid);
    store::adjust_remote_folder_counts(store, account_id, from, -total, -unseen);
    store::adjust_remote_folder_counts(store, account_id, to, total, unseen);
    if (along && !uids.empty()) along(uids);
  });
}

}  // namespace

bool is_bin_folder(Store& store, std::string_view account_id, std::string_view path) {
  const RemoteFolders all = store::load_remote_folders(store, account_id);
  const RemoteFolder* folder = find_by(all, &RemoteFolder::path, path);
  return folder && is_bin(folder->role);
}

uint32_t move_messages_between_folders(const Services& services, std::string_view account_id,
                                       std::string_view from, const Uids& uids, std::string_view to,
                                       const std::function<void(const Uids&)>& along) {
  if (from == to) fail("le dossier de départ et celui d'arrivée sont les mêmes");
  // The UIDs were learnt under the numbering that the last synchronisation of the folder saw.
  const uint32_t uid_validity = store::stored_uid_validity(services.store, account_id, from);
  AccountSession opened = open_account_session(services, account_id);
  Uids moved, gone;
  try {
    imap::move_messages(
        opened.session, from, uids, to,
        [&](const Uids& chunk, const Uids& not_held) {
          append(moved, chunk);
          append(gone, not_held);
        },
        uid_validity);
  } catch (...) {
    // The mails that went before the failure are no longer where the list would show them.
    if (!moved.empty() || !gone.empty())
      follow_move(services.store, account_id, from, moved, gone, to, along);
    throw;
  }
  follow_move(services.store, account_id, from, moved, gone, to, along);
  return static_cast<uint32_t>(moved.size());
}

Uids server_uids(const Services& services, std::string_view account_id, std::string_view folder) {
  AccountSession opened = open_account_session(services, account_id);
  opened.session.examine(folder);
  return opened.session.uid_search("ALL");
}

}  // namespace plivet::mailbox
