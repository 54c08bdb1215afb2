#include "mail/folders/remote_folders.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/email.hpp"
#include "mail/folders/names.hpp"
#include "mail/folders/roles.hpp"

namespace plivet::folders {
namespace {

// A name never claims a role that the server gave to some folder by attribute.
std::optional<FolderRole> role_of(const ListedFolder& entry, const std::vector<ListedFolder>& listed) {
  if (entry.attribute_role) return entry.attribute_role;
  auto role = role_of_path(entry.path, entry.delimiter.value_or(""));
  return role && !find_by(listed, &ListedFolder::attribute_role, role) ? role : std::nullopt;
}

RemoteFolder build_folder(const ListedFolder& entry, std::optional<FolderRole> role) {
  RemoteFolder folder{
      .path = entry.path, .delimiter = entry.delimiter, .role = role, .selectable = entry.selectable};
  std::string_view last_level = entry.path;
  if (entry.delimiter && !entry.delimiter->empty()) {
    if (auto halves = text::split_last(entry.path, *entry.delimiter)) {
      folder.parent = halves->first;
      last_level = halves->second;
    }
  }
  folder.name = role == FolderRole::inbox ? std::string(inbox_folder) : decode_mailbox_name(last_level);
  return folder;
}

auto sort_key(const RemoteFolder& folder) {
  using enum FolderRole;
  constexpr FolderRole order[] = {inbox, flagged, important, drafts, sent, archive, all, junk, trash};
  auto rank = std::find(std::begin(order), std::end(order), folder.role) - std::begin(order);
  return std::pair(rank, text::lower(folder.path));
}

bool names_inbox(const RemoteFolder& folder) {
  return is_inbox(folder.path);
}

}  // namespace

RemoteFolders build_remote_folders(const std::vector<ListedFolder>& listed) {
  RemoteFolders built =
      mapped(listed, [&](const ListedFolder& entry) { return build_folder(entry, role_of(entry, listed)); });
  std::ranges::stable_sort(built, {}, sort_key);
  return built;
}

std::vector<std::string> display_levels(const RemoteFolder& folder, const RemoteFolders& all) {
  std::vector<std::string> levels{folder.name};
  const RemoteFolder* level = &folder;
  while (level->parent && (level = find_by(all, &RemoteFolder::path, *level->parent))) {
    levels.push_back(level->name);
  }
  std::ranges::reverse(levels);
  return levels;
}

std::string display_path(const RemoteFolder& folder, const RemoteFolders& all) {
  return text::join(display_levels(folder, all), " / ");
}

std::string child_mailbox_path(const RemoteFolder* parent, std::string_view name) {
  std::string prefix = parent && parent->delimiter ? parent->path + *parent->delimiter : "";
  return prefix + encode_mailbox_name(name);
}

const RemoteFolder* find_inbox(const RemoteFolders& all) {
  return find_first(all, names_inbox);
}

const RemoteFolder* inbox_namespace_parent(const RemoteFolders& all) {
  const RemoteFolder* inbox = find_inbox(all);
  if (!inbox || !inbox->delimiter || std::ranges::all_of(all, names_inbox)) return nullptr;
  std::string prefix = "INBOX" + *inbox->delimiter;
  bool all_under_it = std::ranges::all_of(all, [&](const RemoteFolder& folder) {
    return names_inbox(folder) || text::starts_with_ignore_ascii_case(folder.path, prefix);
  });
  return all_under_it ? inbox : nullptr;
}

}  // namespace plivet::folders
