#pragma once

#include <list>
#include <type_traits>

#include "app/services/services.hpp"
#include "base/error.hpp"
#include "base/handle.hpp"

namespace plivet {

// A kind of work that the user can stop from the page, such as a download: each run has a deadline of its
// own, listed while it runs. A stop ends the runs under way; those that start after it run as usual.
class StoppableWork {
 public:
  // Runs `work(const Services&)` on services whose lifetime also ends at a stop. A run that a stop reached
  // fails with `stopped`, whether its work failed or ended: what it brings back may be cut short.
  template <class Work>
  auto run(const Services& services, std::string_view stopped, Work work) {
    const Services stoppable = services.with_lifetime(services.lifetime.child());
    const auto listed = [&] {
      auto runs = runs_.lock();
      return runs->insert(runs->end(), stoppable.lifetime);
    }();
    OnExit unlist([&] { runs_.lock()->erase(listed); });
    auto fail_if_stopped = [&] {
      if (stoppable.lifetime.expired()) throw Error(std::string(stopped));
    };
    try {
      if constexpr (std::is_void_v<decltype(work(stoppable))>) {
        work(stoppable);
        fail_if_stopped();
      } else {
        auto result = work(stoppable);
        fail_if_stopped();
        return result;
      }
    } catch (const Error&) {
      fail_if_stopped();
      throw;
    }
  }

  void stop() {
    // Held for the whole loop: a range over the lock's temporary would let it go before the first step.
    auto runs = runs_.lock();
    for (const Deadline& run : *runs) run.cancel();
  }

 private:
  Guarded<std::list<Deadline>> runs_;
};

}  // namespace plivet
