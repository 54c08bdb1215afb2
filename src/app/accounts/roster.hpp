#pragma once

#include "app/services/services.hpp"
#include "app/store/accounts.hpp"

namespace plivet::accounts {

// Those whose settings do not read come last, with why, so that the user can remove them.
std::vector<store::AccountOverview> accounts_overview(Store& store);

// Stores the account once the password has opened a session with it. One already stored keeps its label and
// sender name: a new password comes with the account as it was listed, its sender name guessed.
void add_account(const Services& services, const AccountConfig& account, std::string_view password);

// Writes the secret that has just opened a session with the account, then the account, and answers it as
// saved. An account that had no such secret and cannot be written takes it away again, so that the keyring
// holds no secret of an account that Plivet does not know; one that had keeps the new secret, which works.
AccountConfig keep_signed_in(const Services& services, const std::string& secret_entry,
                             std::string_view secret, AccountConfig account);

// Forgets the account's secrets, then the account and its stored mail. Nothing changes on the server.
void remove_account(const Services& services, std::string_view account_id);

}  // namespace plivet::accounts
