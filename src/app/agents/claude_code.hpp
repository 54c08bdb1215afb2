#pragma once

#include "app/agents/catalogue.hpp"
#include "app/services/services.hpp"

// Claude Code rewrites its file while it runs, so its own tool makes the change whenever one is found.
namespace plivet::agents {

void connect_claude_code(const Services& services, const Agent& agent, const std::string& command);
void disconnect_claude_code(const Services& services, const Agent& agent);

}  // namespace plivet::agents
