#pragma once

#include "core/remote_folder.hpp"

namespace plivet::folders {

// One line of the server's answer to LIST.
struct ListedFolder {
  std::string path;
  std::optional<std::string> delimiter;
  bool selectable = true;
  std::optional<FolderRole> attribute_role;
};

// The folders with their names and roles but no counts, ordered by role and then by path.
RemoteFolders build_remote_folders(const std::vector<ListedFolder>& listed);

// The names of the folder and of those above it in the list, from the top down.
std::vector<std::string> display_levels(const RemoteFolder& folder, const RemoteFolders& all);
// Those names joined by " / ".
std::string display_path(const RemoteFolder& folder, const RemoteFolders& all);

// The path of a new folder; at the top level when there is no parent or it has no delimiter.
std::string child_mailbox_path(const RemoteFolder* parent, std::string_view name);

// INBOX on a server that keeps every other folder under it, else null.
const RemoteFolder* inbox_namespace_parent(const RemoteFolders& all);

// The folder named INBOX, in any case, or null.
const RemoteFolder* find_inbox(const RemoteFolders& all);

}  // namespace plivet::folders
