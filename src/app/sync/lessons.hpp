#pragma once

#include "app/store/triage.hpp"
#include "core/preset.hpp"

namespace plivet::sync {

// The user's corrections, as rules that the model reads. They are never stored, and have no effect of their
// own.
std::vector<Preset> render_lessons(const std::vector<RecentChoice>& choices);

}  // namespace plivet::sync
