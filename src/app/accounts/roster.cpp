#include "app/accounts/roster.hpp"

#include "app/services/shared_state.hpp"
#include "app/store/secrets.hpp"
#include "base/text.hpp"
#include "mail/imap/connect.hpp"

namespace plivet::accounts {

std::vector<store::AccountOverview> accounts_overview(Store& store) {
  std::vector<store::AccountOverview> overview = store::account_stats(store, store::list_accounts(store));
  for (const store::StoredAccount& broken : store::unreadable_accounts(store)) {
    store::AccountOverview entry = store::account_stats(store, {broken.account}).at(0);
    entry.unreadable = broken.unreadable;
    overview.push_back(std::move(entry));
  }
  return overview;
}

void add_account(const Services& services, const AccountConfig& account, std::string_view password) {
  // The keyring keeps secrets trimmed, so that is the form which has to work.
  std::string kept(text::trim(password));
  imap::connect_with_timeout(account, Credentials::password(kept), services.lifetime).logout();
  keep_signed_in(services, store::password_entry(account.id), kept, account);
}

AccountConfig keep_signed_in(const Services& services, const std::string& secret_entry,
                             std::string_view secret, AccountConfig account) {
  platform::Keyring& keyring = services.platform.keyring;
  // When the keyring cannot tell, the secret stays: one too many does less harm than one that a working
  // account loses.
  const bool replaces =
      best_effort([&] { return store::read_secret(keyring, secret_entry).has_value(); }).value_or(true);
  store::write_secret(keyring, secret_entry, secret);
  try {
    return store::save_account_keeping_names(services.store, std::move(account));
  } catch (const std::exception&) {
    if (!replaces)
      best_effort("[comptes] retrait du secret", [&] { store::write_secret(keyring, secret_entry, ""); });
    throw;
  }
}

void remove_account(const Services& services, std::string_view account_id) {
  platform::Keyring& keyring = services.platform.keyring;
  const std::string refresh_token = store::refresh_token_entry(account_id);
  store::write_secret(keyring, store::password_entry(account_id), "");
  store::write_secret(keyring, refresh_token, "");
  store::delete_account(services.store, account_id);
  services.state.messages.forget_account(account_id);
  // A token refresh that still saw the account may have stored a new token since.
  best_effort("[comptes] suppression du jeton renouvelé",
              [&] { store::write_secret(keyring, refresh_token, ""); });
}

}  // namespace plivet::accounts
