#pragma once

#include "platform/platform.hpp"

// The outside applications that can start Plivet as their MCP server.
namespace plivet::agents {

// How an agent learns of a server.
enum class Kind { json_file, toml_section, toml_named_block, claude_cli, extension };

struct Agent {
  std::string_view id;
  std::string_view label;
  Kind kind;
  // Both are absent when the user's folder above them is. The first exists once the agent is installed.
  std::optional<fs::path> home;
  std::optional<fs::path> config_path;  // for an extension, the folder of those installed
  std::string_view json_key = "mcpServers";
};

std::vector<Agent> catalogue(const platform::Folders& folders);

Agent find_agent(const platform::Folders& folders, std::string_view id);

}  // namespace plivet::agents
