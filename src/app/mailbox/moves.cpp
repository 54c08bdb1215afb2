#include "app/mailbox/moves.hpp"

#include "app/mailbox/session.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/marks.hpp"
#include "app/store/remote_folders.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::mailbox {
namespace {

bool is_bin_folder(Store& store, std::string_view account_id, std::string_view path) {
  const RemoteFolders all = store::load_remote_folders(store, account_id);
  const RemoteFolder* folder = find_by(all, &RemoteFolder::path, path);
  return folder && is_bin(folder->role);
}

}  // namespace

uint32_t move_messages_between_folders(const Services& services, std::string_view account_id,
                                       std::string_view from, const Uids& uids, std::string_view to) {
  if (from == to) fail("le dossier de départ et celui d'arrivée sont les mêmes");
  AccountSession opened = open_account_session(services, account_id);
  uint32_t moved = imap::move_messages(opened.session, from, uids, to);

  Store& store = services.store;
  store.transaction([&] {
    // So that a mail restored from the bin finds again what was known of it.
    if (from == inbox_folder && is_bin_folder(store, account_id, to))
      store::note_binned(store, account_id, uids, to);
    int64_t total = moved, unseen = 0;
    for (uint32_t uid : uids) unseen += store::delete_message_row(store, account_id, from, uid);
    store::adjust_remote_folder_counts(store, account_id, from, -total, -unseen);
    store::adjust_remote_folder_counts(store, account_id, to, total, unseen);
  });
  return moved;
}

Uids server_uids(const Services& services, std::string_view account_id, std::string_view folder) {
  AccountSession opened = open_account_session(services, account_id);
  opened.session.examine(folder);
  return opened.session.uid_search("ALL");
}

}  // namespace plivet::mailbox
