#include "app/store/links.hpp"

#include <algorithm>

#include "app/store/folders.hpp"
#include "app/store/remote_folders.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/email.hpp"
#include "mail/folders/remote_folders.hpp"

namespace plivet::links {
namespace {

constexpr std::u32string_view delimiters = U"/.";
constexpr std::u32string_view look_alikes = U"\u2215\u2024";

}  // namespace

std::string path_key(std::string_view path) {
  const std::string plain = text::translate(path, look_alikes, delimiters);
  std::string key = text::lower_composed(text::join(mapped(text::split(plain, " / "), text::trim), " / "));
  return std::string(text::strip_prefix(key, "inbox / ").value_or(key));
}

std::string server_name(std::string_view name, std::string_view delimiter) {
  const std::u32string wide = text::to_chars(delimiter);
  const std::size_t place = wide.size() == 1 ? delimiters.find(wide.front()) : delimiters.npos;
  if (place == delimiters.npos) return std::string(name);
  return text::translate(name, delimiters.substr(place, 1), look_alikes.substr(place, 1));
}

std::vector<LinkedFolder> linked_folders(Store& store, std::string_view account_id) {
  std::map<std::string, std::string> category_of_key;
  for (const auto& [id, path] : store::folder_paths(store)) category_of_key.emplace(path_key(path), id);

  const RemoteFolders on_server = store::load_remote_folders(store, account_id);
  std::vector<LinkedFolder> linked;
  for (const RemoteFolder& folder : on_server) {
    if (folder.role || !folder.selectable || is_inbox(folder.path)) continue;
    auto category = category_of_key.find(path_key(folders::display_path(folder, on_server)));
    if (category != category_of_key.end()) linked.push_back({category->second, folder.path});
  }
  return linked;
}

bool is_linked_folder(Store& store, std::string_view account_id, std::string_view path) {
  return std::ranges::any_of(linked_folders(store, account_id),
                             [&](const LinkedFolder& linked) { return linked.path == path; });
}

}  // namespace plivet::links
