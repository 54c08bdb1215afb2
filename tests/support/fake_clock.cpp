#include "support/fake_clock.hpp"

#include <algorithm>

#include "support/expect.hpp"

namespace plivet::test {

FakeClock::FakeClock() {
  set("2026-03-10T10:00:00+01:00");
}

Subscription FakeClock::call_after(Duration delay, std::function<void()> callback) {
  Subscription subscription(std::move(callback));
  auto state = state_.lock();
  std::erase_if(state->timers, [](const Timer& timer) { return timer.trigger.expired(); });
  state->timers.push_back({delay, delay, subscription.trigger()});
  return subscription;
}

void FakeClock::set(std::string_view time) {
  state_.lock()->now = parse_rfc3339(time).value();
}

void FakeClock::advance(Duration duration) {
  std::vector<Timer> due;
  {
    auto state = state_.lock();
    state->now += duration;
    for (Timer& timer : std::exchange(state->timers, {})) {
      timer.remaining -= duration;
      (timer.remaining <= 0s ? due : state->timers).push_back(timer);
    }
  }
  std::ranges::stable_sort(due, {}, &Timer::remaining);
  for (const Timer& timer : due) {
    if (auto shot = timer.trigger.lock()) shot->fire();
  }
}

bool FakeClock::running(const std::function<bool(const Timer&)>& wanted) const {
  return std::ranges::any_of(state_.copy().timers,
                             [&](const Timer& timer) { return wanted(timer) && !timer.trigger.expired(); });
}

void FakeClock::await_running(const std::function<bool(const Timer&)>& wanted) const {
  wait_until([&] { return running(wanted); });
}

void FakeClock::await_timer(Duration length) {
  await_running([&](const Timer& timer) { return timer.length == length; });
}

void FakeClock::await_new_timer(Duration length) {
  await_running([&](const Timer& timer) { return timer.length == length && timer.remaining == length; });
}

void FakeClock::run_out(Duration length) {
  await_timer(length);
  advance(length);
}

void FakeClock::run_out_until(Duration length, const std::function<bool()>& done) {
  for (;;) {
    wait_until([&] { return done() || running([&](const Timer& timer) { return timer.length == length; }); });
    if (done()) return;
    advance(length);
  }
}

}  // namespace plivet::test
