#pragma once

#include "app/store/store.hpp"

namespace plivet::store {

// The prefix, then in hexadecimal the time in nanoseconds and a counter of this process.
std::string new_id(Store& store, std::string_view prefix);

}  // namespace plivet::store
