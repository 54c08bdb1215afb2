#include "app/store/accounts.hpp"

#include "app/store/scheduled_sends.hpp"
#include "app/store/settings.hpp"
#include "app/store/signatures.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/sender_name.hpp"

namespace plivet::store {
namespace {

AccountConfig read_config(const std::string& config) {
  try {
    return json::read<AccountConfig>(config);
  } catch (const json::ReadError&) {
    fail("{} : {}", unreadable_account, damaged_settings);
  }
}

// By creation, each as it reads or with why it does not.
std::vector<StoredAccount> stored_accounts(Store& store) {
  using Row = std::pair<std::string, std::string>;
  return mapped(store.query_readable<Row>("SELECT id, config FROM accounts ORDER BY created_at, rowid"),
                [](const Row& row) -> StoredAccount {
                  try {
                    return {json::read<AccountConfig>(row.second), std::nullopt};
                  } catch (const json::ReadError&) {
                    return {{.id = row.first}, std::string(damaged_settings)};
                  }
                });
}

std::vector<AccountConfig> readable_accounts(Store& store) {
  std::vector<AccountConfig> accounts;
  for (StoredAccount& stored : stored_accounts(store)) {
    if (!stored.unreadable) accounts.push_back(std::move(stored.account));
  }
  return accounts;
}

// Without the guess.
std::optional<AccountConfig> stored_account(Store& store, std::string_view account_id) {
  auto config = store.query_one<std::string>("SELECT config FROM accounts WHERE id = ?1", account_id);
  if (!config) return std::nullopt;
  return read_config(*config);
}

std::optional<std::string> name_in_signature(Store& store, std::string_view account_id) {
  return signature_name(signature_settings(store, account_id).text);
}

// From the account's signature, else from another account's, else from its address.
std::optional<std::string> guess_sender_name(Store& store, const AccountConfig& account) {
  if (auto name = name_in_signature(store, account.id)) return name;
  if (is_role_address(account.email)) return std::nullopt;
  auto ids = best_effort([&] {
    return store.query_readable<std::string>("SELECT id FROM accounts ORDER BY created_at, rowid");
  });
  for (const std::string& id : ids.value_or(std::vector<std::string>{})) {
    if (auto name = name_in_signature(store, id)) return name;
  }
  return name_from_address(account.email);
}

AccountConfig with_sender_name(Store& store, AccountConfig account) {
  if (!text::non_blank(account.sender_name)) account.sender_name = guess_sender_name(store, account);
  return account;
}

}  // namespace

void save_account(Store& store, const AccountConfig& account) {
  store.execute("INSERT INTO accounts (id, config) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET config = ?2",
                account.id, json::write(account));
}

AccountConfig save_account_keeping_names(Store& store, AccountConfig account) {
  return store.transaction([&] {
    // One that cannot be read is replaced whole.
    const auto known = best_effort([&] { return stored_account(store, account.id); }).value_or(std::nullopt);
    if (known) {
      account.label = known->label;
      account.sender_name = known->sender_name;
    }
    save_account(store, account);
    return account;
  });
}

std::vector<AccountConfig> list_accounts(Store& store) {
  using Ids = std::vector<std::string>;
  const Ids order = get_setting<Ids>(store, keys::account_order).value_or(Ids{});
  std::vector<AccountConfig> accounts = readable_accounts(store);
  for (AccountConfig& account : accounts) account = with_sender_name(store, std::move(account));
  std::ranges::stable_sort(
      accounts, {}, [&](const AccountConfig& account) { return std::ranges::find(order, account.id); });
  return accounts;
}

std::vector<StoredAccount> unreadable_accounts(Store& store) {
  std::vector<StoredAccount> accounts = stored_accounts(store);
  std::erase_if(accounts, [](const StoredAccount& stored) { return !stored.unreadable; });
  return accounts;
}

AccountConfig require_account(Store& store, std::string_view account_id) {
  return with_sender_name(store, value_or_fail(stored_account(store, account_id), no_such_account));
}

bool account_exists(Store& store, std::string_view account_id) {
  return store.exists("SELECT 1 FROM accounts WHERE id = ?1", account_id);
}

void require_account_exists(Store& store, std::string_view account_id) {
  if (!account_exists(store, account_id)) fail(no_such_account);
}

void update_account(Store& store, std::string_view account_id,
                    const std::function<void(AccountConfig&)>& change) {
  store.transaction([&] {
    AccountConfig account = value_or_fail(stored_account(store, account_id), no_such_account);
    change(account);
    save_account(store, account);
  });
}

void delete_account(Store& store, std::string_view account_id) {
  store.transaction([&] {
    store.execute("DELETE FROM accounts WHERE id = ?1", account_id);
    // With its mail numbered alike, the address added again on another server would find these on mails
    // of its own.
    for (const char* table : {"messages", "triage", "replies", "user_choices", "ai_labels", "stars",
                              "reminders", "remote_folders", "reply_drafts", "renumbered_mails",
                              "binned_mails", "folder_state", "leaving_replies"}) {
      store.execute(fmt::format("DELETE FROM {} WHERE account_id = ?1", table), account_id);
    }
    // Done for an account added again, they would act on the mail of its new numbering, or of a new server:
    // the model's failures would keep the mails at those UIDs from it.
    for (const std::string& key :
         {keys::undo_pending(account_id), keys::rename_pending(account_id), keys::ai_owed(account_id),
          keys::ai_failures(account_id), keys::whole_hits(account_id)}) {
      delete_setting(store, key);
    }
    give_up_account_sends(store, account_id);
  });
}

std::vector<std::string> account_addresses(Store& store) {
  return mapped(readable_accounts(store),
                [](const AccountConfig& account) { return text::lower(text::trim(account.email)); });
}

std::vector<AccountOverview> account_stats(Store& store, const std::vector<AccountConfig>& accounts) {
  constexpr std::string_view sql = R"(
      SELECT (SELECT COUNT(*) FROM messages WHERE account_id = ?1),
             (SELECT MAX(classified_at) FROM triage WHERE account_id = ?1))";
  return mapped(accounts, [&](const AccountConfig& account) {
    auto [messages, last_sync] =
        store.query<std::pair<int64_t, std::optional<std::string>>>(sql, account.id).at(0);
    return AccountOverview{.account = account, .messages = messages, .last_sync = last_sync};
  });
}

AccountColors account_colors(Store& store) {
  return get_setting<AccountColors>(store, keys::account_colors).value_or(AccountColors{});
}

}  // namespace plivet::store
