#pragma once

#include "base/files.hpp"

namespace plivet::store {

// When `database` does not exist yet, gives it a copy of the earlier product's, whole or not at all. A
// failure is logged.
void copy_legacy_database(const fs::path& database);

}  // namespace plivet::store
