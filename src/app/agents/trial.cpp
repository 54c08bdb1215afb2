#include "app/agents/trial.hpp"

#include "app/agents/config_file.hpp"
#include "app/agents/server_command.hpp"
#include "base/json_value.hpp"
#include "base/process.hpp"
#include "base/text.hpp"

namespace plivet::agents {
namespace {

constexpr std::string_view requests =
    R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"capabilities":{},)"
    R"("clientInfo":{"name":"plivet-test","version":"1"},"protocolVersion":"2025-06-18"}})"
    "\n"
    R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
    "\n"
    R"({"id":2,"jsonrpc":"2.0","method":"tools/list"})"
    "\n";

std::string program_of(const platform::Folders& folders, const Agent& agent) {
  if (agent.kind == Kind::extension) return server_command(folders);
  std::string program = configured_command(agent).value_or("");
  if (program.empty()) fail("Plivet n'est pas branché sur cet agent : clique sur « Connecter ».");
  return program;
}

// The file that the agent would start, as a shell finds it: a bare name in PATH. It is the file run, so that
// what is checked is what runs.
std::optional<fs::path> program_file(const std::string& program) {
  if (!text::contains(program, "/")) return find_program(program);
  std::error_code unreadable;
  if (!fs::is_regular_file(program, unreadable)) return std::nullopt;
  return program;
}

std::optional<json::Value> ask_for_tools(ChildProcess& server, const Deadline& lifetime) {
  if (!best_effort([&] { server.write(requests); })) return std::nullopt;
  const Deadline deadline = lifetime.within(15s);
  while (std::optional<std::string> line = server.read_line(deadline)) {
    // A server that writes bytes of no text is not the one that agents would talk to.
    if (!text::is_valid_utf8(*line)) return std::nullopt;
    const json::Value answer = json::try_read<json::Value>(*line).value_or(nullptr);
    const json::Value& id = json::at(answer, "/id");
    if (id.is_number_integer() && id == 2) return json::at(answer, "/result/tools");
  }
  return std::nullopt;
}

}  // namespace

std::size_t test_connection(const Services& services, std::string_view id) {
  const platform::Folders& folders = services.platform.folders;
  const std::string program = program_of(folders, find_agent(folders, id));
  const std::optional<fs::path> file = program_file(program);
  if (!file) {
    fail("Le programme indiqué n'existe plus ({}) : clique sur « Connecter » pour le rebrancher.", program);
  }

  ChildProcess server = with_context("Plivet n'a pas pu démarrer", [&] {
    return ChildProcess({.program = *file, .arguments = {"--mcp"}, .collect_errors = false});
  });
  const json::Value tools =
      value_or_fail(ask_for_tools(server, services.lifetime), "Plivet n'a pas répondu dans les 15 secondes.");
  if (!tools.is_array() || tools.empty()) fail("Plivet a répondu sans outils.");
  return tools.size();
}

}  // namespace plivet::agents
