#include "app/accounts/discovery.hpp"
#include "app/accounts/import.hpp"
#include "app/accounts/roster.hpp"
#include "app/accounts/sign_in.hpp"
#include "app/bridge/command_table.hpp"
#include "app/store/remote_folders.hpp"

namespace plivet::bridge {

Commands account_commands() {
  return {
      command("list_accounts", Sync, store::list_accounts),
      command("accounts_overview", Sync, accounts::accounts_overview),
      command("server_folders", Sync, store::load_remote_folders, "accountId"),
      command("discover_account", Async, accounts::discover_account, "email"),
      command("add_account", Async, accounts::add_account, "account", "password"),
      command("remove_account", Sync, accounts::remove_account, "accountId"),
      command("oauth_providers", Sync, accounts::oauth_providers),
      command("oauth_connect", Async, accounts::oauth_connect, "provider", "loginHint"),
      command("scan_imports", Sync, accounts::scan_imports),
  };
}

}  // namespace plivet::bridge
