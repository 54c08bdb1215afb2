#include "app/bridge/command_table.hpp"
#include "app/organize/choices.hpp"
#include "app/store/decisions.hpp"
#include "app/sync/category_folders.hpp"
#include "app/sync/gmail_filters.hpp"
#include "app/sync/requests.hpp"

namespace plivet::bridge {

Commands sorting_commands() {
  return {
      command("sync_account", Async, sync::sync_account, "accountId", "providerId", "limit", "force"),
      command("fetch_account", Async, sync::fetch_account, "accountId", "providerId", "limit"),
      command("triage_account", Async, sync::triage_account, "accountId", "providerId", "limit", "force"),
      command("check_account", Async, sync::check_account, "accountId"),
      command("gmail_filters_respected", Sync, sync::gmail_filters_respected),
      command("set_gmail_filters_respected", Sync, sync::set_gmail_filters_respected, "respected"),

      command("set_mail_choice", Sync, organize::set_mail_choice, "accountId", "uid", "choice"),
      command("set_sender_rule", Sync, store::set_sender_rule, "sender", "choice"),
      command("list_sender_rules", Sync, store::list_sender_rules),

      command("folders_to_server", Sync, links::folders_to_server),
      command("set_folders_to_server", Sync, links::set_folders_to_server, "enabled"),
      command("file_filed_now", Async, links::file_filed_now, "accountId"),
      command("file_in_category", Async, links::file_in_category, "accountId", "folder", "uid", "folderId"),
  };
}

}  // namespace plivet::bridge
