#pragma once

#include "base/json.hpp"

namespace plivet {

// The form of Reminder::at, in which text order is time order.
inline constexpr const char* reminder_time_pattern = "%Y-%m-%dT%H:%M";

// Asks that a mail of the inbox be brought back to the user's attention.
struct Reminder {
  std::string account_id;
  uint32_t uid = 0;
  std::string at;     // local time
  bool sent = false;  // it has been shown

  bool operator==(const Reminder&) const = default;
};
PLIVET_RECORD(Reminder, account_id, uid, at, sent)

}  // namespace plivet
