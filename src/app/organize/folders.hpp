#pragma once

#include "app/store/folders.hpp"

namespace plivet::organize {

// Creates the folder, refused where a sibling has its name in any case. A description that is not blank is
// given to it.
LocalFolder create_folder(Store& store, std::string_view name, const std::optional<std::string>& parent_id,
                          const std::optional<std::string>& description);

}  // namespace plivet::organize
