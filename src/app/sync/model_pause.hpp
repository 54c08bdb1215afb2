#pragma once

#include "app/services/services.hpp"

// A spent daily quota keeps the model out of every account's passages, across restarts. It is the quota of
// one provider, so a passage that uses another is not held up by it.
namespace plivet::sync {

// The end of the pause of this provider, while it lasts.
std::optional<Instant> ai_paused_until(const Services& services, std::string_view provider_id);

// For an hour when the provider does not say. Never fails.
void pause_ai_until(const Services& services, std::string_view provider_id, std::optional<Instant> end);

}  // namespace plivet::sync
