#pragma once

#include "app/services/services.hpp"

// A spent daily quota keeps the model out of every account's passages, across restarts.
namespace plivet::sync {

// The end of the pause, while it lasts.
std::optional<Instant> ai_paused_until(const Services& services);

// For an hour when the provider does not say. Never fails.
void pause_ai_until(const Services& services, std::optional<Instant> end);

}  // namespace plivet::sync
