#pragma once

#include <functional>
#include <memory>

#include "platform/linux/glib.hpp"

namespace plivet::platform {

// Queues a task for the main thread. Tasks run in order.
void post(std::function<void()> task);

// Runs a task on the main thread, waits for it and passes on its failure.
void run_on_main_thread(const std::function<void()>& task);

// Runs what a C callback has to do: no failure may cross it.
template <class Step>
auto guarded(Step&& step) {
  return best_effort("[fenêtre]", std::forward<Step>(step));
}

// Calls `handler` with a signal's arguments, whose types are `Arguments`, for as long as `object` lives. A
// signal that expects an answer gets the handler's, or false if that fails.
template <class... Arguments, class Handler>
void connect(gpointer object, const char* signal, Handler handler) {
  auto call = [](gpointer, Arguments... arguments, gpointer data) {
    auto outcome = guarded([&] { return (*static_cast<Handler*>(data))(arguments...); });
    if constexpr (!std::is_same_v<decltype(outcome), bool>)
      return outcome.value_or(typename decltype(outcome)::value_type{});
  };
  g_signal_connect_data(
      object, signal, G_CALLBACK(+call), new Handler(std::move(handler)),
      [](gpointer data, GClosure*) { delete static_cast<Handler*>(data); }, GConnectFlags{});
}

}  // namespace plivet::platform
