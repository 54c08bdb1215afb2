#include "platform/linux/window/main_loop.hpp"

#include <unistd.h>

#include <future>

namespace plivet::platform {

void post(std::function<void()> task) {
  using Task = std::function<void()>;
  auto run = [](gpointer data) {
    guarded(*static_cast<Task*>(data));
    return G_SOURCE_REMOVE;
  };
  g_idle_add_full(G_PRIORITY_DEFAULT, run, new Task(std::move(task)),
                  [](gpointer data) { delete static_cast<Task*>(data); });
}

void run_on_main_thread(const std::function<void()>& task) {
  if (gettid() == getpid()) return task();
  auto packaged = std::make_shared<std::packaged_task<void()>>(task);
  std::future<void> outcome = packaged->get_future();
  post([packaged] { (*packaged)(); });
  outcome.get();
}

}  // namespace plivet::platform
