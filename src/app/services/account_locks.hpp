#pragma once

#include <map>
#include <string>

#include "base/tasks.hpp"

namespace plivet {

// One mutex for each account, held by whoever is fetching or sorting its mail.
class AccountLocks {
 public:
  std::mutex& of(std::string_view account_id) { return (*mutexes_.lock())[std::string(account_id)]; }

 private:
  Guarded<std::map<std::string, std::mutex>> mutexes_;
};

}  // namespace plivet
