#include "app/accounts/sign_in.hpp"

#include "app/accounts/roster.hpp"
#include "app/store/accounts.hpp"
#include "app/store/secrets.hpp"
#include "base/text.hpp"
#include "mail/imap/connect.hpp"
#include "mail/oauth/authorize.hpp"
#include "mail/providers/presets.hpp"

namespace plivet::accounts {
namespace {

std::string for_log(const std::optional<std::string>& value) {
  return value ? fmt::format("Some({})", json::write(*value)) : "None";
}

OAuthTokens obtain_tokens(const Services& services, OAuthProvider provider,
                          const std::optional<std::string>& login_hint) {
  OAuthTokens tokens = oauth::authorize(
      oauth::require_client_config(provider, services.maker), login_hint,
      [&](const std::string& url) { services.platform.opener.open_url(url); }, services.http, services.clock,
      services.lifetime);
  log_line("[oauth] jetons reçus (adresse : {}, permissions : {}, renouvellement : {})",
           for_log(tokens.email), for_log(tokens.scope), tokens.refresh_token.has_value());
  return tokens;
}

}  // namespace

std::vector<OAuthProvider> oauth_providers(const Services& services) {
  std::vector<OAuthProvider> available;
  for (OAuthProvider provider : all_values<OAuthProvider>()) {
    if (oauth::client_config(provider, services.maker)) available.push_back(provider);
  }
  return available;
}

AccountConfig oauth_connect(const Services& services, OAuthProvider provider,
                            const std::optional<std::string>& login_hint) {
  try {
    AccountConfig account = sign_in(services, provider, login_hint, providers::oauth_account);
    log_line("[oauth] {} : compte {} enregistré", id_of(provider), account.email);
    return account;
  } catch (const std::exception& error) {
    log_line("[oauth] {} : échec — {}", id_of(provider), error.what());
    throw;
  }
}

AccountConfig sign_in(const Services& services, OAuthProvider provider,
                      const std::optional<std::string>& login_hint, const AccountBuilder& build_account) {
  OAuthTokens tokens = obtain_tokens(services, provider, login_hint);
  std::string address = value_or_fail(tokens.email ? tokens.email : login_hint,
                                      "adresse du compte introuvable dans la réponse");
  std::string refresh_token =
      value_or_fail(text::non_blank(tokens.refresh_token), "le fournisseur n'a pas accordé d'accès durable");

  AccountConfig account = build_account(provider, address);
  imap::connect_with_timeout(account, Credentials::oauth(tokens.access_token), services.lifetime).logout();
  const std::string entry = store::refresh_token_entry(account.id);
  return keep_signed_in(services, entry, refresh_token, std::move(account));
}

}  // namespace plivet::accounts
