#pragma once

#include "app/store/store.hpp"
#include "core/scheduled_item.hpp"

namespace plivet::store {

// Earliest first, those being sent included.
std::vector<ScheduledItem> list_scheduled_sends(Store& store);
// False when it was gone already.
bool delete_scheduled_send(Store& store, int64_t id);

}  // namespace plivet::store
