#pragma once

#include "app/store/store.hpp"

namespace plivet {

struct LinkedFolder {
  std::string folder_id;  // of the category
  std::string path;       // on the server

  bool operator==(const LinkedFolder&) const = default;
};

}  // namespace plivet

// A category is linked to the server folder of the same name. Nothing records the link.
namespace plivet::links {

// Equal for two paths that differ only in case, in blanks around a name, by a leading "INBOX / ", or by the
// look-alikes of `server_name`.
std::string path_key(std::string_view path);

// A server takes its delimiter inside a name for a level of its own, so a folder's name that holds it is
// written there with a look-alike: "/" as "∕", "." as "․".
std::string server_name(std::string_view name, std::string_view delimiter);

// In the order of the cached server folders.
std::vector<LinkedFolder> linked_folders(Store& store, std::string_view account_id);

bool is_linked_folder(Store& store, std::string_view account_id, std::string_view path);

}  // namespace plivet::links
