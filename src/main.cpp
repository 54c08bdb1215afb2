#include "app/desktop/desktop.hpp"
#include "platform/linux/loader/shell_loader.hpp"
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
  bool started = best_effort("impossible de démarrer l'application", [&] {
    std::unique_ptr<platform::Shell> shell = platform::load_shell();
    platform::Platform platform = process.system.with_desktop(*shell, *shell);
    desktop::run_app(*shell, {process.clock, process.http, platform, process.maker},
                     desktop::embedded_frontend);
  });
  return started ? 0 : 1;
}

}  // namespace
}  // namespace plivet

int main() {
  plivet::Process process;
  return plivet::run_desktop(process);
}
