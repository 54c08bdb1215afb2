#include "app/mailbox/session.hpp"

#include "app/store/accounts.hpp"
#include "app/store/secrets.hpp"
#include "base/text.hpp"
#include "mail/oauth/tokens.hpp"

namespace plivet::auth {
namespace {

[[noreturn]] void fail_as_expired(OAuthProvider provider) {
  fail("La connexion {} a expiré : reconnecte ce compte pour relever ses mails.",
       oauth::display_name(provider));
}

OAuthTokens refresh(const Services& services, const OAuthClientConfig& client,
                    const std::string& refresh_token) {
  FormFields form{{"grant_type", "refresh_token"}, {"refresh_token", refresh_token}};
  if (client.provider == OAuthProvider::microsoft) form.emplace_back("scope", oauth::scopes(client.provider));
  try {
    return oauth::token_request(client, std::move(form), services.http, services.clock, services.lifetime);
  } catch (const MailError& error) {
    if (text::contains(error.what(), "invalid_grant")) fail_as_expired(client.provider);
    fail("{} ne répond pas pour le moment, Plivet réessaiera au prochain relevé. ({})",
         oauth::display_name(client.provider), error.what());
  }
}

}  // namespace

Credentials account_credentials(const Services& services, const AccountConfig& account) {
  platform::Keyring& keyring = services.platform.keyring;
  if (!account.oauth) {
    auto password = store::read_secret(keyring, store::password_entry(account.id));
    return Credentials::password(value_or_fail(std::move(password), "mot de passe absent du coffre-fort"));
  }

  OAuthClientConfig client = oauth::require_client_config(*account.oauth, services.maker);
  std::string entry = store::refresh_token_entry(account.id);
  auto refresh_token = store::read_secret(keyring, entry);
  if (!refresh_token) fail_as_expired(*account.oauth);

  OAuthTokens tokens = refresh(services, client, *refresh_token);
  // During the refresh, the user may have signed in again, or removed the account and begun to add it
  // again: the token that this sign-in stored is then left as it is.
  std::string kept = *refresh_token;
  // Saving a blank one would delete the token that still works.
  auto rotated = text::non_blank(tokens.refresh_token);
  if (rotated && rotated != refresh_token && store::replace_secret(keyring, entry, kept, *rotated))
    kept = *rotated;
  // The account may have been removed during the refresh: its new token goes too, and nothing of its mail
  // is fetched. A removal that began before this look deletes the token once more after the account.
  if (!store::account_exists(services.store, account.id)) {
    store::replace_secret(keyring, entry, kept, "");
    fail(store::no_such_account);
  }
  return Credentials::oauth(std::move(tokens.access_token));
}

}  // namespace plivet::auth

namespace plivet::mailbox {

AccountSession open_account_session(const Services& services, std::string_view account_id) {
  AccountConfig account = store::require_account(services.store, account_id);
  Credentials credentials = auth::account_credentials(services, account);
  try {
    return {account, imap::connect_with_timeout(account, credentials, services.lifetime)};
  } catch (const MailError& error) {
    if (error.kind != MailError::Kind::timeout || services.lifetime.expired()) throw;
  }
  return {account, imap::connect_with_timeout(account, credentials, services.lifetime)};
}

}  // namespace plivet::mailbox
