#pragma once

#include "app/services/services.hpp"

namespace plivet {

// Emits `store-changed` whenever another connection, an agent's for instance, has written to the database.
// Returns when the program ends.
void store_watcher(const Services& services);

}  // namespace plivet
