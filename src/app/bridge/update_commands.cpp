#include "app/about/update_check.hpp"
#include "app/about/updater.hpp"
#include "app/bridge/command_table.hpp"

namespace plivet::bridge {

Commands update_commands() {
  return {
      command("check_update", Async, about::check_update),
      command("download_update", Async, about::download_update),
      command("cancel_update_download", Sync, about::cancel_update_download),
      // It first waits for the mail on its way to a server, up to a minute.
      command("install_update", Async, about::install_update),
  };
}

}  // namespace plivet::bridge
