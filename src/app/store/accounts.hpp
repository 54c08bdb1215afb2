#pragma once

#include "app/store/store.hpp"
#include "core/account.hpp"

// Accounts are handed out with a sender name guessed for those that have none.
namespace plivet::store {

// An account saved again keeps its place in the list.
void save_account(Store& store, const AccountConfig& account);

// For an account that signs in again or is given a new password: its label and sender name are the user's,
// and outlive that. Answers the account as saved.
AccountConfig save_account_keeping_names(Store& store, AccountConfig account);

// In the user's order, then by creation. An account whose stored settings do not read is left out, so that it
// hides neither the others nor their mail; `unreadable_accounts` gives it.
std::vector<AccountConfig> list_accounts(Store& store);

struct StoredAccount {
  AccountConfig account;                  // only its id when it does not read
  std::optional<std::string> unreadable;  // why it does not, in the user's words
};

// By creation. All that can be done with one of them is to remove it, or to add its account again.
std::vector<StoredAccount> unreadable_accounts(Store& store);

inline constexpr std::string_view no_such_account = "compte introuvable";
inline constexpr std::string_view unreadable_account = "réglages du compte illisibles";

// Fails with `no_such_account`, or with `unreadable_account` and why.
AccountConfig require_account(Store& store, std::string_view account_id);
bool account_exists(Store& store, std::string_view account_id);
// Fails with `no_such_account`. In the transaction of what work begun before a removal writes for the
// account, it keeps that from outliving the account, where nothing would list or delete it.
void require_account_exists(Store& store, std::string_view account_id);

// Saves a change to the account as it is stored, so that a guessed sender name is not fixed along the way.
// Fails with `no_such_account`.
void update_account(Store& store, std::string_view account_id,
                    const std::function<void(AccountConfig&)>& change);

// With its stored mail, and what was decided or drafted for that mail, and the notes of work left to do for
// it, such as an undo cut short. Its scheduled sends stay listed, for the user alone to send or cancel. An
// unknown id is no failure.
void delete_account(Store& store, std::string_view account_id);

// The user's own addresses, trimmed and lower-cased.
std::vector<std::string> account_addresses(Store& store);

struct AccountOverview {
  AccountConfig account;
  int64_t messages = 0;
  std::optional<std::string> last_sync;   // when its latest mail was sorted
  std::optional<std::string> unreadable;  // the reader's account of why its settings do not read
};
PLIVET_RECORD(AccountOverview, (account, flatten), messages, last_sync, (unreadable, omit_absent))

std::vector<AccountOverview> account_stats(Store& store, const std::vector<AccountConfig>& accounts);

using AccountColors = std::map<std::string, std::string>;
AccountColors account_colors(Store& store);

}  // namespace plivet::store
