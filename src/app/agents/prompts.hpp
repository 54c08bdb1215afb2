#pragma once

#include "app/agents/catalogue.hpp"

namespace plivet::agents {

// What the user can paste into an agent for it to register the server by itself. An extension has none.
std::optional<std::string> connect_prompt(const Agent& agent, std::string_view command);

}  // namespace plivet::agents
