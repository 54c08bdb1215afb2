#pragma once

#include "mail/oauth/tokens.hpp"

namespace plivet::oauth {

using OpenInBrowser = std::function<void(const std::string& url)>;

// The browser's part of a sign-in: an authorization code with PKCE (RFC 7636), brought back over loopback
// (RFC 8252). Waits five minutes for the user, and answers only tokens that give access to mail. Throws a
// MailError of kind `account`.
OAuthTokens authorize(const OAuthClientConfig& client, const std::optional<std::string>& login_hint,
                      const OpenInBrowser& open_in_browser, HttpClient& http, const Clock& clock,
                      const Deadline& deadline);

}  // namespace plivet::oauth
