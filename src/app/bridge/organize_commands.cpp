#include "app/bridge/command_table.hpp"
#include "app/organize/accounts.hpp"
#include "app/organize/folders.hpp"
#include "app/organize/reminders.hpp"
#include "app/organize/stars.hpp"
#include "app/store/accounts.hpp"
#include "app/store/reminders.hpp"

namespace plivet::bridge {

Commands organize_commands() {
  return {
      command("list_folders", Sync, store::list_folders),
      command("create_folder", Sync, organize::create_folder, "name", "parentId", "description"),
      command("update_folder", Sync, store::update_folder, "id", "name", "parentId"),
      command("set_folder_description", Sync, store::set_folder_description, "id", "description"),
      command("set_folder_style", Sync, store::set_folder_style, "id", "pinned", "color"),
      command("set_folder_order", Sync, store::set_folder_order, "ids"),
      command("delete_folder", Sync, store::delete_folder, "id"),

      command("set_star", Sync, organize::set_star, "accountId", "folder", "uid", "starred"),
      command("set_reminder", Sync, organize::set_reminder, "accountId", "uid", "at"),
      command("list_reminders", Sync, store::list_reminders),

      command("set_account_order", Sync, organize::set_account_order, "ids"),
      command("rename_account", Sync, organize::rename_account, "id", "label"),
      command("account_colors", Sync, store::account_colors),
      command("set_account_color", Sync, organize::set_account_color, "id", "color"),
  };
}

}  // namespace plivet::bridge
