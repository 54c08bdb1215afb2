#pragma once

#include "app/startup/application.hpp"

// The two modes without a window. Each answers the exit code of the process.
namespace plivet {

// Serves MCP on standard input and output until the input ends, beside the desktop application or without it.
int run_stdio_server(const Environment& environment);

int install_skill_command(const platform::Folders& folders);

}  // namespace plivet
