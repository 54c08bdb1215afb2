#pragma once

#include "app/startup/application.hpp"

// The two modes without a window. Each answers the exit code of the process.
namespace plivet {

// Serves MCP on the input and standard output until the input ends, beside the desktop application or
// without it.
int run_stdio_server(const Environment& environment, platform::RequestInput& input);

int install_skill_command(const platform::Folders& folders);

}  // namespace plivet
