#include "app/organize/folders.hpp"

#include "base/text.hpp"

namespace plivet::organize {

LocalFolder create_folder(Store& store, std::string_view name, const std::optional<std::string>& parent_id,
                          const std::optional<std::string>& description) {
  // Failed, the command leaves no folder behind. The sibling is looked for in the same transaction, since
  // another process may have made it since the page listed the folders.
  return store.transaction([&] {
    LocalFolder folder = store::create_folder(store, name, parent_id, store::SameName::refused);
    if (auto trimmed = text::non_blank(description)) {
      store::set_folder_description(store, folder.id, trimmed);
      folder.description = trimmed;
    }
    return folder;
  });
}

}  // namespace plivet::organize
