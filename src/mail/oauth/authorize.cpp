#include "mail/oauth/authorize.hpp"

#include "base/addresses.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/net/mail_error.hpp"
#include "mail/oauth/loopback.hpp"

namespace plivet::oauth {
namespace {

constexpr Duration consent_limit = 5min;

// What is made up for one sign-in, and never stored.
struct Attempt {
  std::string redirect_uri;
  std::string verifier = base64url_encode(random_bytes(48));
  std::string state = base64url_encode(random_bytes(16));
};

// Each provider accepts its own name for this computer.
std::string redirect_uri(OAuthProvider provider, uint16_t port) {
  return fmt::format("http://{}:{}", provider == OAuthProvider::google ? "127.0.0.1" : "localhost", port);
}

std::string consent_url(const OAuthClientConfig& client, const Attempt& attempt,
                        const std::optional<std::string>& login_hint) {
  FormFields query = {
      {"client_id", client.client_id},  {"redirect_uri", attempt.redirect_uri},
      {"response_type", "code"},        {"scope", std::string(scopes(client.provider))},
      {"state", attempt.state},         {"code_challenge", base64url_encode(sha256(attempt.verifier))},
      {"code_challenge_method", "S256"}};
  bool google = client.provider == OAuthProvider::google;
  // Google gives a refresh token only on a fresh consent to offline access.
  if (google) query.emplace_back("access_type", "offline");
  query.emplace_back("prompt", google ? "consent" : "select_account");
  if (login_hint) query.emplace_back("login_hint", *login_hint);
  return fmt::format("{}?{}", google ? addresses::google_consent : addresses::microsoft_consent,
                     form_encode(query));
}

std::optional<std::string> parameter(const FormFields& query, std::string_view key) {
  const auto* field = find_by(query, &FormFields::value_type::first, key);
  return field ? std::optional(field->second) : std::nullopt;
}

std::optional<std::string> refusal_in(const FormFields& answer, const Attempt& attempt) {
  // The state comes first: without it, the error text could be any web page's.
  if (parameter(answer, "state") != attempt.state) return "réponse du navigateur invalide (state)";
  std::optional<std::string> error = parameter(answer, "error");
  if (!error) return std::nullopt;
  return fmt::format("connexion refusée par le fournisseur : {} {}", *error,
                     parameter(answer, "error_description").value_or(""));
}

std::string page(std::string_view title, std::string_view advice) {
  return fmt::format(
      "<!doctype html><meta charset=utf-8><title>Plivet</title>"
      R"(<body style="font-family:system-ui;padding:48px;color:#161a21">)"
      R"(<h1 style="font-size:22px">{}</h1><p>{}</p>)",
      title, advice);
}

std::string await_code(LoopbackListener& listener, const Attempt& attempt, const Deadline& deadline) {
  std::optional<std::string> code;
  std::optional<std::string> refusal;
  auto take_answer = [&](const FormFields& query) -> std::optional<std::string> {
    code = parameter(query, "code");
    if (!code && !parameter(query, "error")) return std::nullopt;
    refusal = refusal_in(query, attempt);
    return refusal ? page("Connexion interrompue", "Revenez dans Plivet pour réessayer.")
                   : page("Connexion réussie", "Vous pouvez fermer cet onglet et revenir dans Plivet.");
  };
  if (!listener.serve(take_answer, deadline)) fail("délai de connexion dépassé (5 minutes)");
  if (refusal) throw Error(*refusal);
  return *code;
}

// Has the user consent, and answers the form that trades the code for tokens.
FormFields obtain_grant(const OAuthClientConfig& client, const std::optional<std::string>& login_hint,
                        const OpenInBrowser& open_in_browser, const Deadline& deadline) try {
  LoopbackListener listener;
  Attempt attempt{redirect_uri(client.provider, listener.port())};
  open_in_browser(consent_url(client, attempt, login_hint));
  return {{"grant_type", "authorization_code"},
          {"code", await_code(listener, attempt, deadline.within(consent_limit))},
          {"code_verifier", attempt.verifier},
          {"redirect_uri", attempt.redirect_uri}};
} catch (const Error& error) {
  throw MailError(MailError::Kind::account, error.what());
}

// Google's consent page lets the user untick it.
std::string_view mail_permission(OAuthProvider provider) {
  return provider == OAuthProvider::google ? "https://mail.google.com/" : "IMAP.AccessAsUser.All";
}

}  // namespace

OAuthTokens authorize(const OAuthClientConfig& client, const std::optional<std::string>& login_hint,
                      const OpenInBrowser& open_in_browser, HttpClient& http, const Clock& clock,
                      const Deadline& deadline) {
  OAuthTokens tokens = token_request(client, obtain_grant(client, login_hint, open_in_browser, deadline),
                                     http, clock, deadline);
  if (tokens.scope && !text::contains(*tokens.scope, mail_permission(client.provider))) {
    throw MailError(
        MailError::Kind::account,
        "l'accès aux e-mails n'a pas été accordé : recommencez et, sur l'écran Google, cochez la case "
        "« Lire, rédiger, envoyer et supprimer définitivement tous vos e-mails »");
  }
  return tokens;
}

}  // namespace plivet::oauth
