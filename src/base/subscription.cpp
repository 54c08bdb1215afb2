#include "base/subscription.hpp"

#include <utility>

namespace plivet {

void OneShot::fire() {
  std::lock_guard lock(mutex_);
  if (auto callback = std::exchange(callback_, nullptr)) callback();
}

void OneShot::disarm() {
  std::lock_guard lock(mutex_);
  callback_ = nullptr;
}

Subscription::Subscription(std::function<void()> callback)
    : shot_(std::make_shared<OneShot>(std::move(callback))) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  Subscription dropped(std::move(*this));
  shot_ = std::move(other.shot_);
  return *this;
}

Subscription::~Subscription() {
  if (shot_) shot_->disarm();
}

}  // namespace plivet
