#pragma once

#include "base/tasks.hpp"

namespace plivet {

// What features keep in memory for the life of the process. Each member brings its own lock.
struct SharedState {};

}  // namespace plivet
