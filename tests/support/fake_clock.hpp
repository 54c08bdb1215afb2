#pragma once

#include <future>
#include <vector>

#include "base/clock.hpp"
#include "base/tasks.hpp"

namespace plivet::test {

// Stands still in Paris, at first on Tuesday 10 March 2026 at 10:00, until a test moves it.
class FakeClock final : public Clock {
 public:
  FakeClock();

  Instant now() const override { return state_.copy().now; }
  TimeZone zone() const override { return TimeZone::named("Europe/Paris"); }
  Subscription call_after(Duration delay, std::function<void()> callback) override;

  // Jumps to an RFC 3339 time, firing nothing.
  void set(std::string_view time);
  // Fires the timers that fall due.
  void advance(Duration duration);
  // Waits until some thread has a sleep or a time limit of just this length running.
  void await_timer(Duration length);
  // Waits for such a timer, then lets it run out.
  void run_out(Duration length);
  // Waits until some thread has started such a timer since the clock last moved.
  void await_new_timer(Duration length);
  // Lets such timers run out until the outcome is there, and gives it. The first to run out may belong to a
  // call that was returning just then, so that the wait it was meant to end starts only after it.
  template <class T>
  T run_out_for(Duration length, std::future<T>& outcome) {
    run_out_until(length, [&] { return outcome.wait_for(0s) == std::future_status::ready; });
    return outcome.get();
  }

 private:
  struct Timer {
    Duration length;
    Duration remaining;
    std::weak_ptr<OneShot> trigger;
  };
  struct State {
    Instant now;
    std::vector<Timer> timers;
  };
  void await_running(const std::function<bool(const Timer&)>& wanted) const;
  bool running(const std::function<bool(const Timer&)>& wanted) const;
  void run_out_until(Duration length, const std::function<bool()>& done);

  Guarded<State> state_;
};

}  // namespace plivet::test
