#pragma once

#include <optional>
#include <string>

#include "base/tasks.hpp"

namespace plivet {

struct DownloadedUpdate {
  std::string version;
  std::string signature;
  std::string package;
};

// Holds a package from the check of its signature until it is installed.
using PendingUpdate = Guarded<std::optional<DownloadedUpdate>>;

}  // namespace plivet
