#include "app/startup/agent_modes.hpp"

#include <csignal>
#include <iostream>

#include "app/agents/skill.hpp"
#include "app/mcp/server.hpp"

namespace plivet {

int run_stdio_server(const Environment& environment) {
  std::optional<Application> application;
  best_effort("[plivet-mcp] base inaccessible",
              [&] { application.emplace(environment, Application::Role::guest); });
  if (!application) return 1;

  // An agent that has gone away is an ordinary end.
  std::signal(SIGPIPE, SIG_IGN);
  mcp::serve(application->services(), std::cin, std::cout);
  // A mail that has just left may still be on its way to the Sent folder.
  application->services().tasks.wait_idle();
  return 0;
}

int install_skill_command(const platform::Folders& folders) {
  const auto installed =
      best_effort("Installation du skill Plivet impossible", [&] { return agents::install_skill(folders); });
  if (!installed) return 1;

  std::cout << "Skill Plivet installé (code mode) :\n";
  for (const std::string& line : *installed) std::cout << "  " << line << '\n';
  std::cout
      << "Redémarre l'agent, puis demande-lui par exemple : « fais le point sur mes mails avec Plivet ».\n";
  return 0;
}

}  // namespace plivet
