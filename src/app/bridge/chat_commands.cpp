#include "app/bridge/command_table.hpp"
#include "app/chat/chat.hpp"

namespace plivet::bridge {

Commands chat_commands() {
  return {
      command("assistant_chat", Async, chat::assistant_chat, "providerId", "history", "message"),
      command("assistant_confirm", Async, chat::assistant_confirm, "providerId", "history", "action",
              "approved"),
  };
}

}  // namespace plivet::bridge
