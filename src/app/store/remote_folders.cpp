#include "app/store/remote_folders.hpp"

#include "app/store/mail_cache.hpp"
#include "base/lists.hpp"

namespace plivet::store {
namespace {

void shift(std::optional<uint32_t>& count, int64_t delta) {
  if (count) count = static_cast<uint32_t>(std::clamp<int64_t>(*count + delta, 0, UINT32_MAX));
}

}  // namespace

RemoteFolders load_remote_folders(Store& store, std::string_view account_id) {
  auto data =
      store.query_one<std::string>("SELECT data FROM remote_folders WHERE account_id = ?1", account_id);
  return json::try_read<RemoteFolders>(data.value_or("[]")).value_or(RemoteFolders());
}

void save_remote_folders(Store& store, std::string_view account_id, const RemoteFolders& folders) {
  // A listing that began before its account was removed would leave a list that nothing deletes, and that the
  // same address added again, perhaps on another server, would take for its own.
  store.execute(
      "INSERT INTO remote_folders (account_id, data) SELECT ?1, ?2 WHERE EXISTS "
      "(SELECT 1 FROM accounts WHERE id = ?1) "
      "ON CONFLICT(account_id) DO UPDATE SET data = excluded.data, refreshed_at = CURRENT_TIMESTAMP",
      account_id, json::write(folders));
}

void save_listed_folders(Store& store, std::string_view account_id, const RemoteFolders& listed) {
  // Not in `save_remote_folders`, which also saves back a cached listing, against which a rename the server
  // made since would look not made and lose its note.
  settle_renames(store, account_id, mapped(listed, &RemoteFolder::path));
  save_remote_folders(store, account_id, listed);
}

void update_remote_folder(Store& store, std::string_view account_id, std::string_view path,
                          const std::function<void(RemoteFolder&)>& change) {
  store.transaction([&] {
    RemoteFolders folders = load_remote_folders(store, account_id);
    RemoteFolder* folder = find_by(folders, &RemoteFolder::path, path);
    if (!folder) return;
    const RemoteFolder before = *folder;
    change(*folder);
    if (*folder != before) save_remote_folders(store, account_id, folders);
  });
}

void adjust_remote_folder_counts(Store& store, std::string_view account_id, std::string_view path,
                                 int64_t total_delta, int64_t unseen_delta) {
  update_remote_folder(store, account_id, path, [&](RemoteFolder& folder) {
    shift(folder.total, total_delta);
    shift(folder.unseen, unseen_delta);
    if (folder.total && folder.unseen) folder.unseen = std::min(*folder.unseen, *folder.total);
  });
}

}  // namespace plivet::store
