#include "app/bridge/command_table.hpp"

#include "base/lists.hpp"

namespace plivet::bridge {

Commands command_table() {
  Commands table;
  append(table, organize_commands());
  append(table, sorting_commands());
  append(table, account_commands());
  append(table, ai_commands());
  append(table, agent_commands());
  append(table, chat_commands());
  append(table, update_commands());
  append(table, dictation_commands());
  append(table, filing_commands());
  append(table, telegram_commands());
  append(table, reader_commands());
  append(table, mailbox_commands());
  append(table, compose_commands());
  return table;
}

}  // namespace plivet::bridge
