#pragma once

#include "base/http.hpp"
#include "mail/providers/hosts.hpp"

namespace plivet {

PLIVET_ENUM(DiscoverySource, builtin, ispdb, domain_autoconfig, mx_provider, guess)

struct DiscoveryResult {
  AccountConfig account;
  DiscoverySource source = DiscoverySource::guess;
  AuthKind auth = AuthKind::password;
  std::optional<std::string> help;
};
PLIVET_RECORD(DiscoveryResult, account, source, auth, help)

}  // namespace plivet

namespace plivet::autoconfig {

// Proposes settings for an address, at worst a guess: it fails only for a text that is no address.
DiscoveryResult discover(HttpClient& http, const Deadline& deadline, std::string_view typed_address);

}  // namespace plivet::autoconfig
