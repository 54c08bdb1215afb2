#include "app/agents/catalogue.hpp"

#include "base/error.hpp"
#include "base/lists.hpp"

namespace plivet::agents {
namespace {

using Path = std::optional<fs::path>;

Path under(const Path& folder, std::string_view relative) {
  return folder ? Path(*folder / relative) : std::nullopt;
}

// Its earlier versions keep the file in their own folder.
Path antigravity_config(const Path& home) {
  const Path current = under(home, ".gemini/config/mcp_config.json");
  const Path earlier = under(home, ".gemini/antigravity/mcp_config.json");
  return home && !path_exists(current->parent_path()) && path_exists(*earlier) ? earlier : current;
}

}  // namespace

std::vector<Agent> catalogue(const platform::Folders& folders) {
  auto home = [&](std::string_view relative) { return under(folders.home, relative); };
  auto settings = [&](std::string_view relative) { return under(folders.settings, relative); };
  return {
      {"claude_desktop", "Claude (application)", Kind::extension, settings("Claude"),
       settings("Claude/Claude Extensions")},
      {"claude_code", "Claude Code", Kind::claude_cli, home(".claude"), home(".claude.json")},
      {"codex", "Codex", Kind::toml_section, home(".codex"), home(".codex/config.toml")},
      {"vscode", "VS Code (GitHub Copilot)", Kind::json_file, settings("Code"),
       settings("Code/User/mcp.json"), "servers"},
      {"cursor", "Cursor", Kind::json_file, home(".cursor"), home(".cursor/mcp.json")},
      {"antigravity", "Antigravity", Kind::json_file, home(".gemini/antigravity"),
       antigravity_config(folders.home)},
      {"gemini", "Gemini CLI", Kind::json_file, home(".gemini"), home(".gemini/settings.json")},
      {"grok", "Grok Build", Kind::toml_section, home(".grok"), home(".grok/config.toml")},
      {"vibe", "Mistral Vibe", Kind::toml_named_block, home(".vibe"), home(".vibe/config.toml")},
      {"lmstudio", "LM Studio", Kind::json_file, home(".lmstudio"), home(".lmstudio/mcp.json")},
      {"windsurf", "Windsurf", Kind::json_file, home(".codeium/windsurf"),
       home(".codeium/windsurf/mcp_config.json")},
  };
}

Agent find_agent(const platform::Folders& folders, std::string_view id) {
  const std::vector<Agent> agents = catalogue(folders);
  const Agent* found = find_by(agents, &Agent::id, id);
  if (!found) fail("agent inconnu : {}", id);
  return *found;
}

}  // namespace plivet::agents
