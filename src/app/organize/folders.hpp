#pragma once

#include "app/store/folders.hpp"

namespace plivet::organize {

// Creates or finds the folder. A description that is not blank replaces the one it has.
LocalFolder create_folder(Store& store, std::string_view name, const std::optional<std::string>& parent_id,
                          const std::optional<std::string>& description);

}  // namespace plivet::organize
