#pragma once

#include "core/remote_folder.hpp"

namespace plivet::folders {

// The role that a special-use attribute stands for; the attribute comes without its backslash.
std::optional<FolderRole> role_of_attribute(std::string_view attribute);

// The role that a folder's name suggests, in any of several languages. An empty delimiter is none.
std::optional<FolderRole> role_of_path(std::string_view path, std::string_view delimiter);

}  // namespace plivet::folders
