#pragma once

#include "app/services/services.hpp"
#include "core/account.hpp"

namespace plivet::accounts {

// The sign-ins for which there is a client id.
std::vector<OAuthProvider> oauth_providers(const Services& services);

// Adds a Google or Microsoft account, or renews its sign-in, through the user's browser.
AccountConfig oauth_connect(const Services& services, OAuthProvider provider,
                            const std::optional<std::string>& login_hint);

// Gives the account, and so the servers, of the address that signed in.
using AccountBuilder = std::function<AccountConfig(OAuthProvider provider, std::string_view address)>;

// Nothing is stored until the token has opened a session on the account's IMAP server.
AccountConfig sign_in(const Services& services, OAuthProvider provider,
                      const std::optional<std::string>& login_hint, const AccountBuilder& build_account);

}  // namespace plivet::accounts
