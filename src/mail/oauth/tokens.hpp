#pragma once

#include "base/clock.hpp"
#include "base/http.hpp"
#include "base/maker.hpp"
#include "core/account.hpp"

namespace plivet {

// Who Plivet is to a provider.
struct OAuthClientConfig {
  OAuthProvider provider = OAuthProvider::google;
  std::string client_id;
  std::optional<std::string> client_secret;  // Google only
};

struct OAuthTokens {
  std::string access_token;
  std::optional<std::string> refresh_token;
  Instant expires_at;
  std::optional<std::string> scope;  // what was granted
  std::optional<std::string> email;
};

}  // namespace plivet

namespace plivet::oauth {

// "Google" or "Microsoft".
std::string_view display_name(OAuthProvider provider);

// The permissions that Plivet asks for, separated by spaces.
std::string_view scopes(OAuthProvider provider);

// From the environment, else from the build. Nothing when there is no client id.
std::optional<OAuthClientConfig> client_config(OAuthProvider provider, const MakerSettings& maker);
// The same, failing with the sentence that says the sign-in is not enabled.
OAuthClientConfig require_client_config(OAuthProvider provider, const MakerSettings& maker);

// Posts the form and the client's identity to the token endpoint. Throws a MailError of kind `account`.
OAuthTokens token_request(const OAuthClientConfig& client, FormFields form, HttpClient& http,
                          const Clock& clock, const Deadline& deadline);

// In lower case. The signature is not checked: the token came straight from the provider over HTTPS.
std::optional<std::string> account_email_from_id_token(std::string_view id_token);

}  // namespace plivet::oauth
