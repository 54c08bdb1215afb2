#pragma once

#include <condition_variable>
#include <map>
#include <thread>

#include "base/subscription.hpp"
#include "base/time.hpp"

namespace plivet {

// The only source of the time and of timers, so that tests can replace it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  virtual TimeZone zone() const = 0;
  // The callback must be brief: timers share one thread.
  virtual Subscription call_after(Duration delay, std::function<void()> callback) = 0;

  LocalTime local_now() const { return zone().to_local(now()); }
};

class SystemClock final : public Clock {
 public:
  SystemClock();
  ~SystemClock() override;

  Instant now() const override;
  TimeZone zone() const override { return TimeZone::of_system(); }
  Subscription call_after(Duration delay, std::function<void()> callback) override;

 private:
  void run_timers();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<std::chrono::steady_clock::time_point, std::weak_ptr<OneShot>> timers_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace plivet
