#include "app/desktop/desktop.hpp"
#include "app/startup/agent_modes.hpp"
#include "base/lists.hpp"
#include "platform/linux/loader/shell_loader.hpp"
#include "platform/linux/request_input.hpp"
#include "platform/linux/system.hpp"

namespace plivet {
namespace {

// What every mode stands on.
struct Process {
  platform::System system;
  SystemClock clock;
  CurlClient http;
  MakerSettings maker = MakerSettings::of_this_build();
};

int run_desktop(Process& process) {
  std::unique_ptr<platform::Shell> shell;
  try {
    shell = platform::load_shell();
    platform::Platform platform = process.system.with_desktop(*shell, *shell);
    desktop::run_app(*shell, {process.clock, process.http, platform, process.maker},
                     desktop::embedded_frontend);
    return 0;
  } catch (const std::exception& error) {
    log_line("impossible de démarrer l'application : {}", error.what());
    // Started from the desktop's menu, Plivet has no terminal to say it in.
    if (shell) best_effort([&] { shell->show_failure("Plivet ne peut pas démarrer", error.what()); });
    return 1;
  }
}

int run(const std::vector<std::string_view>& arguments) {
  Process process;
  const platform::Platform headless = process.system.without_desktop();
  if (contains(arguments, "--mcp")) {
    platform::StandardInput input;
    return run_stdio_server({process.clock, process.http, headless, process.maker}, input);
  }
  if (contains(arguments, "--install-skill")) return install_skill_command(headless.folders);
  return run_desktop(process);
}

}  // namespace
}  // namespace plivet

int main(int count, char** arguments) {
  return plivet::run({arguments, arguments + count});
}
