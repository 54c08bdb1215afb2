#include "app/accounts/roster.hpp"

#include "app/store/secrets.hpp"

namespace plivet::accounts {

std::vector<store::AccountOverview> accounts_overview(Store& store) {
  return store::account_stats(store, store::list_accounts(store));
}

void remove_account(const Services& services, std::string_view account_id) {
  store::write_secret(services.platform.keyring, store::password_entry(account_id), "");
  store::write_secret(services.platform.keyring, store::refresh_token_entry(account_id), "");
  store::delete_account(services.store, account_id);
}

}  // namespace plivet::accounts
