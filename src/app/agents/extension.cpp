#include "app/agents/extension.hpp"

#include "app/agents/server_command.hpp"
#include "base/archive.hpp"
#include "base/json_value.hpp"
#include "base/maker.hpp"

namespace plivet::agents {
namespace {

using json::Value;

constexpr const char* manifest_name = "manifest.json";
constexpr const char* entry_point = "server/plivet";

// It starts the stable copy rather than carry a program, so it never falls behind Plivet's version.
std::string bundle(std::string_view command) {
  const Value launch{{"command", command}, {"args", Value::array({"--mcp"})}};
  const Value manifest{
      {"manifest_version", "0.2"},
      {"name", "plivet"},
      {"display_name", "Plivet"},
      {"version", app_version()},
      {"description", "Lire, ranger et écrire tes mails avec Plivet."},
      {"author", {{"name", "Plivet"}}},
      {"server", {{"type", "binary"}, {"entry_point", entry_point}, {"mcp_config", launch}}},
      {"tools_generated", true},
  };
  return write_zip({
      {manifest_name, json::pretty(manifest) + '\n'},
      {entry_point, fmt::format("#!/bin/sh\nexec {} --mcp\n", shell_quoted(command)), true},
  });
}

bool is_our_extension(const fs::path& folder) {
  const auto manifest = best_effort([&] { return json::read<Value>(read_file(folder / manifest_name)); });
  return manifest && json::text_at(*manifest, "/name") == "plivet";
}

}  // namespace

void offer_extension(const platform::Platform& platform, std::string_view command) {
  const fs::path file = agent_folder(platform.folders) / "plivet.mcpb";
  make_folders(file.parent_path());
  replace_file(file, bundle(command));
  with_context(fmt::format("Installe {} depuis Claude (Paramètres → Extensions), car il ne s'ouvre pas",
                           file.string()),
               [&] { platform.opener.open_file(file); });
}

bool has_extension(const Agent& agent) {
  auto search = [&] {
    return std::ranges::any_of(fs::directory_iterator(*agent.config_path), is_our_extension);
  };
  return agent.config_path && best_effort(search).value_or(false);
}

}  // namespace plivet::agents
