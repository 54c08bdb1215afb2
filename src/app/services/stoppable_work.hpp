#pragma once

#include <algorithm>
#include <cstdint>
#include <list>

#include "app/services/services.hpp"
#include "base/error.hpp"
#include "base/handle.hpp"

namespace plivet {

// A kind of work that the user can stop from the page, such as a download: each run has a deadline of its
// own, listed while it runs. A stop reaches the runs asked for before it, even one whose thread had not begun
// when the stop came, and none asked for after it.
class StoppableWork {
 public:
  // Runs `work(const Services&)` on services whose lifetime also ends at a stop. A run that a stop reached
  // fails with `stopped`, whether its work failed or ended: what it brings back may be cut short.
  template <class Work>
  auto run(const Services& services, std::string_view stopped, Work work) {
    const Services stoppable = services.with_lifetime(services.lifetime.child());
    const auto listed = [&] {
      auto runs = runs_.lock();
      if (services.request != 0 && services.request < runs->latest_stop) throw Error(std::string(stopped));
      return runs->under_way.insert(runs->under_way.end(), {services.request, stoppable.lifetime});
    }();
    OnExit unlist([&] { runs_.lock()->under_way.erase(listed); });
    auto fail_if_stopped = [&] {
      if (stoppable.lifetime.expired()) throw Error(std::string(stopped));
    };
    try {
      auto result = work(stoppable);
      fail_if_stopped();
      return result;
    } catch (const Error&) {
      fail_if_stopped();
      throw;
    }
  }

  // Ends the runs asked for before the request in `services`.
  void stop(const Services& services) {
    // Held for the whole loop: a range over the lock's temporary would let it go before the first step.
    auto runs = runs_.lock();
    runs->latest_stop = std::max(runs->latest_stop, services.request);
    for (const Run& run : runs->under_way) {
      if (reaches(services.request, run.request)) run.lifetime.cancel();
    }
  }

 private:
  struct Run {
    uint64_t request;
    Deadline lifetime;
  };
  struct Runs {
    std::list<Run> under_way;
    // The last request that stopped, below which a run that begins is stopped already.
    uint64_t latest_stop = 0;
  };

  // Work or a stop that no request of the page numbered counts as asked for as it begins: each stop reaches
  // such work while it runs, and such a stop reaches every run under way.
  static bool reaches(uint64_t stop, uint64_t run) { return stop == 0 || run == 0 || run < stop; }

  Guarded<Runs> runs_;
};

}  // namespace plivet
