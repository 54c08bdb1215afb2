#pragma once

#include <atomic>
#include <map>

#include "app/bridge/command.hpp"

namespace plivet::bridge {

struct Answer {
  bool ok;
  std::string text;  // JSON on success, else the user's sentence
};

// Runs the page's requests. Destroying it waits for those in progress, so end the services' lifetime first.
class Dispatcher {
 public:
  Dispatcher(Services services, Commands commands);

  // Never blocks. `arguments` is JSON text, and `respond` is called exactly once, from any thread.
  void invoke(std::string_view name, std::string arguments, std::function<void(Answer)> respond);
  // Runs work of the bridge's own on a thread of its own, for what must not keep the caller waiting.
  void run_apart(std::function<void()> work);
  // Returns once every request is answered, and all work run apart has ended.
  void wait_idle();

 private:
  Answer run(const Command& command, std::string_view arguments, uint64_t request) const;

  Services services_;
  std::atomic<uint64_t> received_ = 0;
  std::map<std::string_view, Command> commands_;
  TaskPool serial_worker_{1};
  TaskPool async_workers_;
};

}  // namespace plivet::bridge
