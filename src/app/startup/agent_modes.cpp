#include "app/startup/agent_modes.hpp"

#include <csignal>
#include <iostream>

#include "app/agents/skill.hpp"
#include "app/mcp/server.hpp"
#include "app/services/shared_state.hpp"

namespace plivet {

int run_stdio_server(const Environment& environment, platform::RequestInput& input) {
  std::optional<Application> application;
  best_effort("[plivet-mcp] base inaccessible",
              [&] { application.emplace(environment, Application::Role::guest); });
  if (!application) return 1;
  const Services& services = application->services();

  // Asked to end, the server takes no further request. The one in hand, and then mail on its way, each have a
  // minute before what is left is cut.
  const Deadline serving = services.lifetime.child();
  const Subscription ending = input.on_end_request([&services, &serving] {
    constexpr auto patience = 1min;
    serving.within(patience).wait();
    services.state.outbox.drain(services.lifetime);
    services.lifetime.cancel();
  });
  // An agent that has gone away is an ordinary end.
  std::signal(SIGPIPE, SIG_IGN);
  mcp::serve(services, input.stream(), input.answers());
  serving.cancel();
  // A mail that has just left may still be on its way to the Sent folder.
  services.tasks.wait_idle();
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
