#pragma once

#include "app/bridge/command.hpp"

namespace plivet::bridge {

// Every command that the page can call.
Commands command_table();

// Its rows, one file for each subject.
Commands organize_commands();
Commands sorting_commands();
Commands account_commands();
Commands ai_commands();
Commands agent_commands();
Commands chat_commands();
Commands mailbox_commands();
Commands compose_commands();
Commands reader_commands();
Commands update_commands();
Commands dictation_commands();
Commands filing_commands();
Commands telegram_commands();

}  // namespace plivet::bridge
