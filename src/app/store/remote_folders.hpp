#pragma once

#include "app/store/store.hpp"
#include "core/remote_folder.hpp"

// Each account's server folders, as they were when last listed.
namespace plivet::store {

// Empty when none are cached, or what is cached cannot be read.
RemoteFolders load_remote_folders(Store& store, std::string_view account_id);
// Only for an account that is stored.
void save_remote_folders(Store& store, std::string_view account_id, const RemoteFolders& folders);
// For a listing just read from the server. A rename that the store did not follow, the process having stopped
// in between, is followed once the server shows where the folder went; the listing is then saved.
void save_listed_folders(Store& store, std::string_view account_id, const RemoteFolders& listed);

// Saves a change to one folder. Does nothing for a path that is not cached.
void update_remote_folder(Store& store, std::string_view account_id, std::string_view path,
                          const std::function<void(RemoteFolder&)>& change);

// Follows the program's own moves and appends. An unknown count stays unknown.
void adjust_remote_folder_counts(Store& store, std::string_view account_id, std::string_view path,
                                 int64_t total_delta, int64_t unseen_delta);

}  // namespace plivet::store
