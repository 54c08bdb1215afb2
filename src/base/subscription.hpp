#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace plivet {

// A callback that runs at most once, from any thread.
class OneShot {
 public:
  explicit OneShot(std::function<void()> callback) : callback_(std::move(callback)) {}
  void fire();
  // Waits for a call in progress.
  void disarm();

 private:
  std::recursive_mutex mutex_;
  std::function<void()> callback_;
};

// Keeps a callback registered. Once it is destroyed the callback is not running and never will.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> callback);
  Subscription(Subscription&&) = default;
  Subscription& operator=(Subscription&& other) noexcept;
  ~Subscription();

  // For the source of the event to fire.
  std::weak_ptr<OneShot> trigger() const { return shot_; }

 private:
  std::shared_ptr<OneShot> shot_;
};

}  // namespace plivet
