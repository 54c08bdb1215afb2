#pragma once

#include <memory>

#include "platform/shell.hpp"

namespace plivet::platform {

// Linking GTK and WebKit makes every start five times slower, and agents start the MCP server often. So the
// window's code is a module, carried inside the executable, that only the desktop application loads.
std::unique_ptr<Shell> load_shell();

}  // namespace plivet::platform
