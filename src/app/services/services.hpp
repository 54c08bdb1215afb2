#pragma once

#include "base/clock.hpp"
#include "base/deadline.hpp"
#include "base/http.hpp"
#include "base/json.hpp"
#include "base/maker.hpp"
#include "base/tasks.hpp"
#include "platform/platform.hpp"

namespace plivet {

class Store;
struct SharedState;

// All that a feature may use. It only refers to what the Runtime owns, so a task captures it by value.
struct Services {
  Store& store;
  Clock& clock;
  HttpClient& http;
  const platform::Platform& platform;
  const MakerSettings& maker;
  SharedState& state;
  // For work that ends by itself; endless loops bring their own pool.
  TaskPool& tasks;
  // Expires when the program ends: every other deadline descends from it.
  Deadline lifetime;
  // Numbers the page's request that this work answers, in the order the requests came, or 0. A request that
  // stops work tells by it what was asked for before, though its thread may not have begun.
  uint64_t request = 0;

  // The same services, for work that must stop after `limit`, however deep it goes.
  Services within(Duration limit) const { return with_lifetime(lifetime.within(limit)); }

  // The same services, for work that ends with `deadline`, which descends from this lifetime.
  Services with_lifetime(Deadline deadline) const {
    Services bounded = *this;
    bounded.lifetime = std::move(deadline);
    return bounded;
  }

  void emit(std::string_view event) const { platform.window.emit(event, "null"); }

  template <class Payload>
  void emit(std::string_view event, const Payload& payload) const {
    platform.window.emit(event, json::write(payload));
  }
};

// Runs `work(const Services&)` under a time limit. Whatever fails once the time is up fails with `too_late`.
template <class Work>
auto run_within(const Services& services, Duration limit, std::string_view too_late, Work work) {
  const Services bounded = services.within(limit);
  try {
    return work(bounded);
  } catch (const Error&) {
    if (bounded.lifetime.expired()) throw Error(std::string(too_late));
    throw;
  }
}

}  // namespace plivet
