#include "mail/oauth/tokens.hpp"

#include <cstdlib>

#include "base/addresses.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/net/mail_error.hpp"

namespace plivet::oauth {
namespace {

constexpr Duration request_limit = 30s;
constexpr std::chrono::seconds usual_lifetime = 1h;
constexpr std::chrono::seconds expiry_margin = 1min;
constexpr std::size_t longest_quoted_refusal = 300;

struct TokenResponse {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<int32_t> expires_in;
  std::optional<std::string> scope;
  std::optional<std::string> id_token;
};
PLIVET_RECORD(TokenResponse, access_token, refresh_token, expires_in, scope, id_token)

// A variable that is set to nothing counts: it is how a sign-in is switched off.
std::string variable_or(const char* name, const std::string& built_in) {
  const char* value = std::getenv(name);
  return value && text::is_valid_utf8(value) ? value : built_in;
}

// A refusal may repeat the request, as it was sent or decoded.
std::string without_secrets(std::string words, const FormFields& form) {
  constexpr std::string_view secret_fields[] = {"refresh_token", "code", "code_verifier", "client_secret"};
  for (const auto& [name, value] : form) {
    if (value.empty() || !contains(secret_fields, name)) continue;
    words = text::replace_all(text::replace_all(words, percent_encode(value), "***"), value, "***");
  }
  return words;
}

TokenResponse post_form(OAuthProvider provider, const FormFields& form, HttpClient& http,
                        const Deadline& deadline) {
  HttpRequest request{
      .method = "POST",
      .url = std::string(provider == OAuthProvider::google ? addresses::google_token
                                                           : addresses::microsoft_token),
      .headers = {{"content-type", "application/x-www-form-urlencoded"}},
      .body = form_encode(form),
      // The body holds the secrets, and is for this address alone.
      .allow_redirect = never_elsewhere,
  };
  HttpResponse response = http.send(std::move(request), deadline.within(request_limit));
  if (!response.ok()) {
    fail(
        "échange de jeton refusé : {}",
        text::first_chars(without_secrets(text::to_valid_utf8(response.body), form), longest_quoted_refusal));
  }
  return json::read<TokenResponse>(response.body);
}

}  // namespace

std::string_view display_name(OAuthProvider provider) {
  return provider == OAuthProvider::google ? "Google" : "Microsoft";
}

std::string_view scopes(OAuthProvider provider) {
  if (provider == OAuthProvider::google) return "https://mail.google.com/ openid email";
  return "https://outlook.office.com/IMAP.AccessAsUser.All https://outlook.office.com/SMTP.Send "
         "offline_access openid email profile";
}

std::optional<OAuthClientConfig> client_config(OAuthProvider provider, const MakerSettings& maker) {
  OAuthClientConfig client{provider};
  if (provider == OAuthProvider::google) {
    client.client_id = variable_or("PLIVET_GOOGLE_CLIENT_ID", maker.google_client_id);
    client.client_secret = variable_or("PLIVET_GOOGLE_CLIENT_SECRET", maker.google_client_secret);
  } else {
    client.client_id = variable_or("PLIVET_MICROSOFT_CLIENT_ID", maker.microsoft_client_id);
  }
  if (client.client_id.empty()) return std::nullopt;
  return client;
}

OAuthClientConfig require_client_config(OAuthProvider provider, const MakerSettings& maker) {
  if (auto client = client_config(provider, maker)) return *client;
  fail("La connexion {} n'est pas encore activée dans cette version de Plivet (voir docs/OAUTH.md).",
       display_name(provider));
}

OAuthTokens token_request(const OAuthClientConfig& client, FormFields form, HttpClient& http,
                          const Clock& clock, const Deadline& deadline) {
  form.emplace_back("client_id", client.client_id);
  if (client.client_secret) form.emplace_back("client_secret", *client.client_secret);
  try {
    TokenResponse response = post_form(client.provider, form, http, deadline);
    // A sign-in with it would be refused, and read as the user's mistake.
    if (!text::non_blank(response.access_token)) fail("réponse sans jeton d'accès");
    auto lifetime = response.expires_in ? std::chrono::seconds(*response.expires_in) : usual_lifetime;
    return {.access_token = response.access_token,
            .refresh_token = response.refresh_token,
            .expires_at = clock.now() + lifetime - expiry_margin,
            .scope = response.scope,
            .email = account_email_from_id_token(response.id_token.value_or(""))};
  } catch (const Error& error) {
    throw MailError(MailError::Kind::account, error.what());
  }
}

std::optional<std::string> account_email_from_id_token(std::string_view id_token) {
  auto pieces = text::split(id_token, ".");
  auto payload = pieces.size() > 1 ? base64url_decode(text::trim_end_chars(pieces[1], U"=")) : std::nullopt;
  auto claims = best_effort([&] { return json::Document(payload.value_or("")); });
  if (!claims) return std::nullopt;

  for (std::string_view name : {"email", "preferred_username", "upn"}) {
    auto claim = claims->root().find(name);
    if (!claim || !claim->is(json::Node::Kind::string)) continue;
    if (!text::contains(claim->string(), "@")) break;
    return text::lower(claim->string());
  }
  return std::nullopt;
}

}  // namespace plivet::oauth
