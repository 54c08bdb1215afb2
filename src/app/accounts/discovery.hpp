#pragma once

#include "app/services/services.hpp"
#include "mail/autoconfig/discovery.hpp"

namespace plivet::accounts {

// Proposes settings for the user to check; nothing is stored.
inline DiscoveryResult discover_account(const Services& services, std::string_view email) {
  return autoconfig::discover(services.http, services.lifetime, email);
}

}  // namespace plivet::accounts
