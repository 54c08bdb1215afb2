#pragma once

#include <optional>
#include <string>

#include "base/clock.hpp"

namespace plivet::scheduled {

// Reads `send_at` (RFC 3339, or a local time), else counts `in_minutes` from now; nothing when neither is
// given. Fails on a time that is unreadable, past or more than 60 days ahead.
std::optional<Instant> parse_send_time(const std::optional<std::string>& send_at,
                                       std::optional<uint32_t> in_minutes, const Clock& clock);

// "lundi 3 novembre à 07:05"
std::string french_datetime(LocalTime time);

}  // namespace plivet::scheduled
