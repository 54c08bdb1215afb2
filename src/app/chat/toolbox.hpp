#pragma once

#include "app/tools/executor.hpp"

// The tools that the chat's model may use.
namespace plivet::chat {

bool is_offered(std::string_view tool);
// Such a tool never runs on the model's word alone, since any mail that the model reads may be giving it
// orders.
bool needs_confirmation(std::string_view tool);

// What the system prompt says of them, two lines for each.
std::string tool_list();
// The title of an offered tool.
std::string tool_label(std::string_view tool);

// Runs an offered tool, and has the page reload if it may have changed something.
ToolResult run_tool(const Services& services, std::string_view tool, const json::Raw& arguments);

}  // namespace plivet::chat
