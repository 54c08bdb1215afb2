#include "app/bot/linked_chat.hpp"
#include "app/bridge/command_table.hpp"
#include "app/remote/digest.hpp"
#include "app/telegram/linking.hpp"

namespace plivet::bridge {

Commands telegram_commands() {
  return {
      command("telegram_link", Async, telegram::link_manually, "token"),
      command("telegram_quick_start", Sync, telegram::start_quick_pairing),
      command("telegram_quick_check", Async, telegram::check_quick_pairing),
      command("telegram_test", Async, telegram::send_test_message),
      command("telegram_unlink", Sync, telegram::unlink),
      command("run_pass_now", Async, remote::digest),
  };
}

}  // namespace plivet::bridge
