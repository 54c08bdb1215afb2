#pragma once

#include "app/store/store.hpp"

namespace plivet::store {

// Brings a new or older file up to date. It writes nothing to one that already is.
void migrate(Store& store);

}  // namespace plivet::store
