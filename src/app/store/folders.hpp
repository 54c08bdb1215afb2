#pragma once

#include "app/store/store.hpp"
#include "core/local_folder.hpp"

// The user's local folders. No parent means the top of the tree.
namespace plivet::store {

// Those that the user ordered come first, then the others by name.
std::vector<LocalFolder> list_folders(Store& store);

// Each folder's path by its id: "Clients / ACME / Factures".
std::map<std::string, std::string> folder_paths(Store& store);

// The folder but `id` under `parent_id` that has this name in any case, if there is one. Siblings of one name
// would share one path, by which agents, rules and server links find a folder.
const LocalFolder* find_sibling(const std::vector<LocalFolder>& folders, std::string_view id,
                                const std::optional<std::string>& parent_id, std::string_view name);

// What making a folder does where a sibling already has its name in any case.
enum class SameName { answered, refused };
// The name is stored without the blanks and slashes around it.
LocalFolder create_folder(Store& store, std::string_view name, const std::optional<std::string>& parent_id,
                          SameName same_name = SameName::answered);

// The last level of a path written with "/", ">" or "›". Missing levels are created.
LocalFolder resolve_folder_path(Store& store, std::string_view path);

// The folder of this path as `folder_paths` writes it, give or take case and blanks.
std::optional<std::string> folder_id_by_path(Store& store, std::string_view path);

// Renames and moves.
void update_folder(Store& store, std::string_view id, std::string_view name,
                   const std::optional<std::string>& parent_id);

// A blank description clears it. Any other has the language model label recent mail again.
void set_folder_description(Store& store, std::string_view id, const std::optional<std::string>& description);

// A colour that is not "#rrggbb" clears it. The Important folder is never pinned.
void set_folder_style(Store& store, std::string_view id, bool pinned, std::optional<std::string> color);

// Folders that are not named keep their positions.
void set_folder_order(Store& store, const std::vector<std::string>& ids);

// Its children move up, and the rules and choices that named it lose their folder.
void delete_folder(Store& store, std::string_view id);

// For start-up: adopts or creates the default Important folder, and puts it first.
void ensure_important_folder(Store& store);

}  // namespace plivet::store
