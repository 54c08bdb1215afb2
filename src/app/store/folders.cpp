#include "app/store/folders.hpp"

#include "app/store/ids.hpp"
#include "app/store/links.hpp"
#include "app/store/presets.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/color.hpp"

namespace plivet::store {
namespace {

constexpr std::size_t most_names_in_path = 17;
// Two siblings of one name would give two folders one path.
constexpr const char* sibling_named = "une catégorie voisine porte déjà ce nom";
constexpr std::string_view important_name = "Important";
constexpr std::string_view important_color = "#dc2626";
constexpr const char* important_description =
    "Ce qu'il ne faut pas oublier : factures à payer, amendes, rendez-vous, démarches avec une date limite.";

using FoldersById = std::map<std::string_view, const LocalFolder*>;

FoldersById index_by_id(const std::vector<LocalFolder>& folders) {
  FoldersById index;
  for (const LocalFolder& folder : folders) index.emplace(folder.id, &folder);
  return index;
}

// The folder, then its ancestors. The bound also ends the walk if a damaged file links folders in a loop.
std::vector<const LocalFolder*> lineage(const FoldersById& folders, std::string_view id, std::size_t most) {
  std::vector<const LocalFolder*> line;
  for (auto found = folders.find(id); found != folders.end() && line.size() < most;) {
    line.push_back(found->second);
    found = line.back()->parent_id ? folders.find(*line.back()->parent_id) : folders.end();
  }
  return line;
}

// The levels that a folder and its subfolders span, counted no further than `most`, which also ends the walk
// if a damaged file links folders in a loop.
std::size_t levels_from(const std::vector<LocalFolder>& folders, std::string_view id, std::size_t most) {
  if (most == 0) return 0;
  std::size_t below = 0;
  for (const LocalFolder& folder : folders) {
    if (folder.parent_id == id) below = std::max(below, levels_from(folders, folder.id, most - 1));
  }
  return below + 1;
}

// Deeper levels could be made, but their paths would lose the top ones.
void check_depth(std::size_t levels) {
  if (levels > most_names_in_path)
    fail("chemin de dossier trop profond ({} niveaux, {} au plus)", levels, most_names_in_path);
}

// How deep a folder would lie under that parent, with the levels below it.
void check_depth_under(const std::vector<LocalFolder>& folders, const std::optional<std::string>& parent_id,
                       std::size_t levels) {
  if (parent_id)
    check_depth(lineage(index_by_id(folders), *parent_id, most_names_in_path + 1).size() + levels);
}

bool is_within(const std::vector<LocalFolder>& folders, std::string_view id, std::string_view ancestor_id) {
  auto line = lineage(index_by_id(folders), id, folders.size());
  return id == ancestor_id || find_by(line, &LocalFolder::parent_id, ancestor_id) != nullptr;
}

// A folder's path joins the names with " / ", so a name holding it would give two folders one path.
std::string folder_name(std::string_view name) {
  std::string named = value_or_fail(text::non_blank(name), "donne un nom au dossier");
  if (text::contains(named, " / "))
    fail(
        "un nom de dossier ne peut pas contenir « / » entre deux espaces, qui sépare les niveaux d'un "
        "chemin");
  return named;
}

// The children of a deleted folder move up to its parent, where none may meet a folder of its name.
void check_children_can_rise(const std::vector<LocalFolder>& folders, std::string_view id) {
  const LocalFolder* deleted = find_by(folders, &LocalFolder::id, id);
  const std::optional<std::string> parent_id = deleted ? deleted->parent_id : std::nullopt;
  const auto others = filtered(folders, [&](const LocalFolder& folder) { return folder.id != id; });
  for (const LocalFolder& child : folders) {
    if (child.parent_id == id && find_sibling(others, child.id, parent_id, child.name))
      fail("la sous-catégorie « {} » remonterait à côté d'une catégorie du même nom : renomme-la d'abord",
           child.name);
  }
}

std::optional<std::string> important_folder_id(Store& store) {
  return read_setting<std::string>(store, keys::important_folder);
}

void detach_rules_and_choices(Store& store, std::string_view folder_id) {
  for (Preset& preset : list_presets(store)) {
    if (preset.folder_id != folder_id) continue;
    preset.folder_id.reset();
    save_preset(store, std::move(preset));
  }
  for (std::string_view table : {"user_choices", "sender_rules"}) {
    store.execute(fmt::format("UPDATE {} SET folder_id = NULL WHERE folder_id = ?1", table), folder_id);
    store.execute(
        fmt::format("DELETE FROM {} WHERE bucket IS NULL AND category IS NULL AND folder_id IS NULL", table));
  }
}

std::string adopt_or_create_important(Store& store) {
  for (const LocalFolder& folder : list_folders(store)) {
    if (!folder.parent_id && text::equals_ignore_ascii_case(text::trim(folder.name), important_name)) {
      return folder.id;
    }
  }
  std::string id = create_folder(store, important_name, std::nullopt).id;
  set_folder_description(store, id, important_description);
  return id;
}

}  // namespace

std::vector<LocalFolder> list_folders(Store& store) {
  auto folders = store.query_readable<LocalFolder>(R"(
      SELECT id, name, parent_id, description, pinned, color, position, FALSE FROM folders
      ORDER BY position IS NULL, position, name COLLATE NOCASE)");
  // SQLite folds the case of ASCII letters only, and would set « Été » apart from « étudiants ».
  std::ranges::stable_sort(folders, {}, [](const LocalFolder& folder) {
    return std::tuple(!folder.position, folder.position, text::lower_composed(folder.name));
  });
  if (LocalFolder* important = find_by(folders, &LocalFolder::id, important_folder_id(store))) {
    important->important = true;
    important->pinned = false;
  }
  return folders;
}

std::map<std::string, std::string> folder_paths(Store& store) {
  const std::vector<LocalFolder> folders = list_folders(store);
  const FoldersById index = index_by_id(folders);
  std::map<std::string, std::string> paths;
  for (const LocalFolder& folder : folders) {
    auto names = mapped(lineage(index, folder.id, most_names_in_path), &LocalFolder::name);
    std::ranges::reverse(names);
    paths.emplace(folder.id, text::join(names, " / "));
  }
  return paths;
}

const LocalFolder* find_sibling(const std::vector<LocalFolder>& folders, std::string_view id,
                                const std::optional<std::string>& parent_id, std::string_view name) {
  const std::string wanted = text::lower_composed(name);
  return find_first(folders, [&](const LocalFolder& other) {
    return other.id != id && other.parent_id == parent_id && text::lower_composed(other.name) == wanted;
  });
}

LocalFolder create_folder(Store& store, std::string_view name, const std::optional<std::string>& parent_id,
                          SameName same_name) {
  const std::string cleaned = folder_name(text::trim_chars(text::trim(name), U"/"));
  return store.transaction([&] {
    const std::vector<LocalFolder> folders = list_folders(store);
    if (parent_id && !find_by(folders, &LocalFolder::id, *parent_id)) fail("dossier parent introuvable");
    if (const LocalFolder* same = find_sibling(folders, "", parent_id, cleaned)) {
      if (same_name == SameName::refused) fail(sibling_named);
      return *same;
    }
    check_depth_under(folders, parent_id, 1);
    LocalFolder folder{.id = new_id(store, "f"), .name = cleaned, .parent_id = parent_id};
    store.execute("INSERT INTO folders (id, name, parent_id) VALUES (?1, ?2, ?3)", folder.id, cleaned,
                  parent_id);
    return folder;
  });
}

LocalFolder resolve_folder_path(Store& store, std::string_view path) {
  auto is_separator = [](char32_t c) { return c == '/' || c == '>' || c == U'›'; };
  const auto names = filtered(text::tokens(path, is_separator), std::not_fn(text::is_blank));
  // Checked whole first, so that a path too deep makes none of its levels.
  check_depth(names.size());
  std::optional<LocalFolder> level;
  for (std::string_view name : names) {
    level = create_folder(store, name, level ? std::optional(level->id) : std::nullopt);
  }
  return value_or_fail(std::move(level), "chemin de dossier vide");
}

std::optional<std::string> folder_id_by_path(Store& store, std::string_view path) {
  const std::map<std::string, std::string> paths = folder_paths(store);
  const std::string wanted = links::path_key(path);
  const auto* found =
      find_first(paths, [&](const auto& entry) { return links::path_key(entry.second) == wanted; });
  return found ? std::optional(found->first) : std::nullopt;
}

void update_folder(Store& store, std::string_view id, std::string_view name,
                   const std::optional<std::string>& parent_id) {
  store.transaction([&] {
    const std::vector<LocalFolder> folders = list_folders(store);
    if (parent_id && is_within(folders, *parent_id, id)) {
      fail("un dossier ne peut pas aller dans un de ses sous-dossiers");
    }
    const LocalFolder* folder = find_by(folders, &LocalFolder::id, id);
    // A tree made deeper before this was refused stays where it is, and can still be renamed.
    if (!folder || folder->parent_id != parent_id)
      check_depth_under(folders, parent_id, levels_from(folders, id, most_names_in_path + 1));
    // A name stored before " / " was refused stays as it is, so that its folder can still be moved.
    const std::string kept = folder && text::trim(name) == folder->name ? folder->name : folder_name(name);
    // Two that an earlier version let share a name can still be renamed apart, or in another case.
    const bool renamed_or_moved =
        folder &&
        (folder->parent_id != parent_id || text::lower_composed(kept) != text::lower_composed(folder->name));
    if (renamed_or_moved && find_sibling(folders, id, parent_id, kept)) fail(sibling_named);
    store.execute("UPDATE folders SET name = ?2, parent_id = ?3 WHERE id = ?1", id, kept, parent_id);
  });
}

void set_folder_description(Store& store, std::string_view id,
                            const std::optional<std::string>& description) {
  const std::optional<std::string> trimmed = text::non_blank(description);
  store.transaction([&] {
    // No folder, or the words that mail was filed by as they were: asking the model again would cost and
    // change nothing.
    if (store.execute("UPDATE folders SET description = ?2 WHERE id = ?1 AND description IS NOT ?2", id,
                      trimmed) == 0)
      return;
    // Mail that the model filed by the old words is filed again, also when they are taken away.
    update_setting<uint64_t>(store, keys::labels_recheck, [](uint64_t& count) { ++count; });
  });
}

void set_folder_style(Store& store, std::string_view id, bool pinned, std::optional<std::string> color) {
  if (pinned && important_folder_id(store) == id) pinned = false;
  if (color && !is_hex_color(*color)) color.reset();
  if (store.execute("UPDATE folders SET pinned = ?2, color = ?3 WHERE id = ?1", id, pinned, color) == 0) {
    fail("catégorie introuvable");
  }
}

void set_folder_order(Store& store, const std::vector<std::string>& ids) {
  store.transaction([&] {
    for (std::size_t position = 0; position < ids.size(); ++position) {
      store.execute("UPDATE folders SET position = ?2 WHERE id = ?1", ids[position], position);
    }
  });
}

void delete_folder(Store& store, std::string_view id) {
  store.transaction([&] {
    if (important_folder_id(store) == id) {
      fail("la catégorie Important reste toujours là : renomme-la ou change sa couleur si besoin");
    }
    check_children_can_rise(list_folders(store), id);
    detach_rules_and_choices(store, id);
    store.execute(
        "UPDATE folders SET parent_id = (SELECT parent_id FROM folders WHERE id = ?1) WHERE parent_id = ?1",
        id);
    store.execute("DELETE FROM folders WHERE id = ?1", id);
  });
}

void ensure_important_folder(Store& store) {
  store.transaction([&] {
    std::optional<std::string> id = important_folder_id(store);
    if (!id) {
      id = adopt_or_create_important(store);
      set_setting(store, keys::important_folder, *id);
    }
    store.execute("UPDATE folders SET pinned = 0, position = -1, color = COALESCE(color, ?2) WHERE id = ?1",
                  id, important_color);
  });
}

}  // namespace plivet::store
