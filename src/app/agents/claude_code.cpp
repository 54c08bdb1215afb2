#include "app/agents/claude_code.hpp"

#include "app/agents/config_file.hpp"
#include "base/process.hpp"
#include "base/text.hpp"

namespace plivet::agents {
namespace {

ProcessResult run_tool(const Services& services, const fs::path& tool, std::vector<std::string> arguments) {
  return run_process({tool, std::move(arguments)}, services.lifetime.within(30s));
}

// The Claude application keeps the versions that it has installed side by side.
std::optional<fs::path> newest_installed_tool(const fs::path& settings) {
  std::optional<fs::path> newest;
  for (const char* folder : {"Claude/claude-code", "claude-code"}) {
    best_effort([&] {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(settings / folder)) {
        if (entry.path().filename() != "claude" || !entry.is_regular_file()) continue;
        if (!newest || entry.last_write_time() > fs::last_write_time(*newest)) newest = entry.path();
      }
    });
  }
  return newest;
}

std::optional<fs::path> find_claude_cli(const Services& services) {
  std::optional<fs::path> tool = find_program("claude");
  if (tool && best_effort([&] { return run_tool(services, *tool, {"--version"}).exit_code; }) == 0)
    return tool;
  const std::optional<fs::path>& settings = services.platform.folders.settings;
  return settings ? newest_installed_tool(*settings) : std::nullopt;
}

void ask_to_remove(const Services& services, const fs::path& tool) {
  best_effort([&] { run_tool(services, tool, {"mcp", "remove", "--scope", "user", "plivet"}); });
}

}  // namespace

void connect_claude_code(const Services& services, const Agent& agent, const std::string& command) {
  const std::optional<fs::path> tool = find_claude_cli(services);
  if (!tool) return write_entry(agent, command);

  // It refuses to add a name that it has, so the earlier entry goes first, and comes back if the new one is
  // refused: the user would rather keep a connection than lose it.
  const std::optional<std::string> earlier = configured_json_entry(agent);
  ask_to_remove(services, *tool);
  try {
    with_context("Claude Code n'a pas ajouté Plivet", [&] {
      const ProcessResult added =
          run_tool(services, *tool, {"mcp", "add", "--scope", "user", "plivet", "--", command, "--mcp"});
      if (added.exit_code == 0) return;
      const std::string said = text::to_valid_utf8(added.errors + added.output);
      throw Error(text::non_blank(said).value_or(fmt::format("code {}", added.exit_code)));
    });
  } catch (const Error&) {
    if (earlier) {
      best_effort([&] {
        run_tool(services, *tool, {"mcp", "add-json", "--scope", "user", "plivet", *earlier});
      });
    }
    throw;
  }
}

void disconnect_claude_code(const Services& services, const Agent& agent) {
  if (auto tool = find_claude_cli(services)) ask_to_remove(services, *tool);
  if (configured_command(agent)) remove_entry(agent);
}

}  // namespace plivet::agents
