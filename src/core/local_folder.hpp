#pragma once

#include "base/json.hpp"

namespace plivet {

// One of the user's own categories. They form a tree, apart from the folders of any server.
struct LocalFolder {
  std::string id;
  std::string name;
  std::optional<std::string> parent_id;
  std::optional<std::string> description;
  bool pinned = false;
  std::optional<std::string> color;  // "#rrggbb"
  std::optional<int64_t> position;
  bool important = false;  // the default Important folder

  bool operator==(const LocalFolder&) const = default;
};
PLIVET_RECORD(LocalFolder, id, name, parent_id, description, pinned, color, position, important)

}  // namespace plivet
