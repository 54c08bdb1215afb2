#include "base/deadline.hpp"

#include <atomic>
#include <condition_variable>
#include <vector>

#include "base/clock.hpp"

namespace plivet {

struct Deadline::State {
  explicit State(Clock& clock) : clock(clock) {}

  void expire() {
    std::vector<std::weak_ptr<OneShot>> waiting;
    {
      std::lock_guard lock(mutex);
      expired = true;
      waiting.swap(listeners);
    }
    changed.notify_all();
    for (const auto& listener : waiting) {
      if (auto shot = listener.lock()) shot->fire();
    }
  }

  Clock& clock;
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> expired = false;
  std::vector<std::weak_ptr<OneShot>> listeners;
  // Kept alive so that its own limit still runs when only the child is held.
  std::shared_ptr<State> parent;
  // Last, so that their callbacks have ended before anything above is destroyed.
  Subscription from_parent;
  Subscription from_timer;
};

Deadline::Deadline(Clock& clock) : state_(std::make_shared<State>(clock)) {}

Deadline Deadline::child() const {
  Deadline child(state_->clock);
  child.state_->parent = state_;
  child.state_->from_parent = on_expiry([state = child.state_.get()] { state->expire(); });
  return child;
}

Deadline Deadline::within(Duration limit) const {
  Deadline limited = child();
  limited.state_->from_timer =
      state_->clock.call_after(limit, [state = limited.state_.get()] { state->expire(); });
  return limited;
}

void Deadline::cancel() const {
  state_->expire();
}

bool Deadline::expired() const {
  return state_->expired;
}

Subscription Deadline::on_expiry(std::function<void()> callback) const {
  Subscription subscription(std::move(callback));
  std::unique_lock lock(state_->mutex);
  if (state_->expired) {
    lock.unlock();
    subscription.trigger().lock()->fire();
  } else {
    std::erase_if(state_->listeners, [](const auto& listener) { return listener.expired(); });
    state_->listeners.push_back(subscription.trigger());
  }
  return subscription;
}

void Deadline::wait() const {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [&] { return expired(); });
}

bool Deadline::sleep(Duration duration) const {
  within(duration).wait();
  return !expired();
}

}  // namespace plivet
