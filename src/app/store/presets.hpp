#pragma once

#include "app/store/store.hpp"
#include "core/preset.hpp"

namespace plivet::store {

// Answers the rule as stored: a blank id is replaced by a new one. A rule saved again keeps its place.
Preset save_preset(Store& store, Preset preset);
void delete_preset(Store& store, std::string_view id);
// Oldest first, without those that cannot be read.
std::vector<Preset> list_presets(Store& store);

}  // namespace plivet::store
