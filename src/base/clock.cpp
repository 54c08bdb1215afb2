#include "base/clock.hpp"

namespace plivet {

SystemClock::SystemClock() : thread_([this] { run_timers(); }) {}

SystemClock::~SystemClock() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

Instant SystemClock::now() const {
  return std::chrono::floor<Instant::duration>(std::chrono::system_clock::now());
}

Subscription SystemClock::call_after(Duration delay, std::function<void()> callback) {
  Subscription subscription(std::move(callback));
  std::lock_guard lock(mutex_);
  // Most timers end long before they are due, many a moment after they start; kept, they would pile up and
  // each wake the thread when due.
  std::erase_if(timers_, [](const auto& timer) { return timer.second.expired(); });
  auto added = timers_.emplace(std::chrono::steady_clock::now() + delay, subscription.trigger());
  if (added == timers_.begin()) changed_.notify_one();
  return subscription;
}

void SystemClock::run_timers() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (timers_.empty()) {
      changed_.wait(lock);
    } else if (auto due = timers_.begin()->first; due > std::chrono::steady_clock::now()) {
      changed_.wait_until(lock, due);
    } else if (auto shot = timers_.extract(timers_.begin()).mapped().lock()) {
      lock.unlock();
      shot->fire();
      lock.lock();
    }
  }
}

}  // namespace plivet
