#pragma once

#include "app/services/services.hpp"

namespace plivet::watcher {

enum class Ending {
  for_now,   // the account is gone or the automatic check is off
  for_good,  // the server lacks IDLE
};

// Keeps a connection open to the account's inbox, and checks the account as soon as its server reports new
// mail. After a failure it pauses, longer each time, and connects again.
Ending idle_watch(const Services& services, std::string_view account_id);

// While the automatic check is on, sees to it that each account is watched. Returns when the program ends.
void watch_accounts(const Services& services);

}  // namespace plivet::watcher
