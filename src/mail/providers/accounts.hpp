#pragma once

#include "core/account.hpp"

namespace plivet::autoconfig {

// An account whose label and user name are its address. Its id, however the account was found, is the address
// trimmed and in lower case.
AccountConfig make_account(std::string_view address, ServerConfig imap, ServerConfig smtp);

// An account on Google's or Microsoft's own servers.
AccountConfig oauth_account(OAuthProvider provider, std::string_view address);

}  // namespace plivet::autoconfig
