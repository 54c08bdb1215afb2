#include "app/organize/folders.hpp"

#include "base/text.hpp"

namespace plivet::organize {

LocalFolder create_folder(Store& store, std::string_view name, const std::optional<std::string>& parent_id,
                          const std::optional<std::string>& description) {
  // Failed, the command leaves no folder behind. The sibling is looked for in the same transaction, since
  // another process may have made it since the page listed the folders.
  return store.transaction([&] {
    const std::string cleaned = store::new_folder_name(name);
    if (store::find_sibling(store::list_folders(store), "", parent_id, cleaned))
      fail("une catégorie voisine porte déjà ce nom");
    LocalFolder folder = store::create_folder(store, cleaned, parent_id);
    if (auto trimmed = text::non_blank(description)) {
      store::set_folder_description(store, folder.id, trimmed);
      folder.description = trimmed;
    }
    return folder;
  });
}

}  // namespace plivet::organize
