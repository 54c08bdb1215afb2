#include "app/about/update_check.hpp"
#include "app/about/updater.hpp"
#include "app/bridge/command_table.hpp"

namespace plivet::bridge {

Commands update_commands() {
  return {
      command("check_update", Async, about::check_update),
      command("download_update", Async, about::download_update),
      command("install_update", Sync, about::install_update),
  };
}

}  // namespace plivet::bridge
