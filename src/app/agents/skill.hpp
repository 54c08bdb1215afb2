#pragma once

#include "app/services/services.hpp"

// The file that teaches code mode to the agents that read skills, and the card that tells the user of it.
namespace plivet::agents {

// Writes it for each such agent that is installed, else for Claude. Answers "<agent> : <file>" for each.
std::vector<std::string> install_skill(const platform::Folders& folders);
std::vector<std::string> install_agent_skill(const Services& services);

struct CodeModeInfo {
  bool show = false;                   // the invitation, until the user dismisses it
  std::vector<std::string> agents;     // the names of those connected
  std::string command;                 // installs the skill from a terminal
  std::vector<std::string> installed;  // the agents that have this very text
};
PLIVET_RECORD(CodeModeInfo, show, agents, command, installed)

CodeModeInfo code_mode_info(const Services& services);
void dismiss_code_mode(Store& store);

}  // namespace plivet::agents
