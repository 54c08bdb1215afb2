#pragma once

#include "base/json.hpp"

namespace plivet {

PLIVET_ENUM(FolderRole, inbox, drafts, sent, junk, trash, all, archive, flagged, important)

// A folder on the mail server.
struct RemoteFolder {
  std::string path;  // as the server spells it, in modified UTF-7
  std::string name;  // the last level, decoded
  std::optional<std::string> parent;
  std::optional<std::string> delimiter;
  std::optional<FolderRole> role;  // absent for the user's own folders
  bool selectable = true;
  std::optional<uint32_t> unseen;
  std::optional<uint32_t> total;

  bool operator==(const RemoteFolder&) const = default;
};
PLIVET_RECORD(RemoteFolder, path, name, parent, delimiter, role, selectable, unseen, total)

// The trash and the spam folder, where mail waits to be deleted for good or taken back.
inline bool is_bin(std::optional<FolderRole> role) {
  return role == FolderRole::trash || role == FolderRole::junk;
}

// Always ordered by role, then by path: the folder of a role is the first that has it.
using RemoteFolders = std::vector<RemoteFolder>;

}  // namespace plivet
