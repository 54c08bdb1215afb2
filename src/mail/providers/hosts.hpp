#pragma once

#include "core/account.hpp"

// What the name of a mail server tells about it. Case never matters.
namespace plivet {

PLIVET_ENUM(AuthKind, o_auth, app_password, bridge, password)

struct AuthHint {
  AuthKind kind = AuthKind::password;
  std::optional<std::string> help;
};

}  // namespace plivet

namespace plivet::autoconfig {

// Gmail files mail by label, which changes how it is searched and what deleting a folder means.
bool is_gmail(std::string_view host);

// A server on this computer, which is taken to be Proton Mail Bridge.
bool is_loopback_host(std::string_view host);

std::optional<OAuthProvider> oauth_provider_for_host(std::string_view host);

// How one signs in to this IMAP host.
AuthHint auth_hint(std::string_view host);

}  // namespace plivet::autoconfig
