#pragma once

#include "platform/platform.hpp"

namespace plivet::agents {

// Holds what Plivet hands to agents.
fs::path agent_folder(const platform::Folders& folders);

// The program that agents are to start: a copy of this one, made current first, that stays in place when
// Plivet is moved or updated. Where no copy can be made, this program itself.
std::string server_command(const platform::Folders& folders);

// Between double quotes, as one word for a shell.
std::string shell_quoted(std::string_view path);

}  // namespace plivet::agents
