#pragma once

#include "base/files.hpp"

namespace plivet::store {

// While `database` holds nothing of the user's (it is missing, or only MCP processes or a start whose copy
// failed have opened it), gives it a copy of the earlier product's, whole or not at all. A failure is logged,
// and the copy is tried again at the next start.
void copy_legacy_database(const fs::path& database);

}  // namespace plivet::store
