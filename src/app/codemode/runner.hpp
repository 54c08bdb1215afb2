#pragma once

#include <set>

#include "app/codemode/channel.hpp"
#include "app/services/services.hpp"

// Code mode: an agent sends one JavaScript program in place of a series of tool calls.
namespace plivet::codemode {

using ToolNames = std::set<std::string, std::less<>>;

// Code mode's own tools are closed to programs.
bool is_code_tool(std::string_view name);

struct Toolbox {
  std::function<CodeReply(const Services&, std::string_view name, const json::Raw& arguments)> call;
  // Those that are asked for JSON, unless the program says otherwise.
  ToolNames json_tools;
  // Those whose calls may change something, which a failed program's answer names so that they are not
  // redone.
  ToolNames acting_tools;
};

// Answers the program's value and log, or fails with its error, the calls that may have acted, and its log.
// The tools run on this thread, and it comes back at the time limit whatever the program is doing.
std::string run_code(const Services& services, std::string_view program, const Toolbox& tools);

}  // namespace plivet::codemode
