#include "app/about/update_check.hpp"
#include "app/about/updater.hpp"
#include "app/bridge/command_table.hpp"

namespace plivet::bridge {

Commands update_commands() {
  return {
      command("check_update", Async, about::check_update),
      command("download_update", Async, about::download_update),
      command("cancel_update_download", Sync, about::cancel_update_download),
      command("install_update", Sync, about::install_update),
  };
}

}  // namespace plivet::bridge
