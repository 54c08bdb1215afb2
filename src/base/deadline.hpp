#pragma once

#include <functional>
#include <memory>

#include "base/subscription.hpp"
#include "base/time.hpp"

namespace plivet {

class Clock;

// Says when blocking work must stop: at a time limit, or when it is cancelled. Deadlines nest, and a child
// expires with its parent. Copies share one state.
class Deadline {
 public:
  // Has no time limit.
  explicit Deadline(Clock& clock);

  // A child that also expires after `limit`.
  Deadline within(Duration limit) const;
  // A child that can be cancelled on its own.
  Deadline child() const;

  void cancel() const;
  bool expired() const;

  // How a blocked socket or child process is woken. The callback must be brief; it runs on whichever thread
  // sees the expiry, or at once if that is past.
  Subscription on_expiry(std::function<void()> callback) const;

  void wait() const;
  // Answers false if the deadline cut the sleep short: `while (lifetime.sleep(20s)) ...`.
  bool sleep(Duration duration) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace plivet
