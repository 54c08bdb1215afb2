#include "app/services/outbox.hpp"

namespace plivet {

Outbox::Ticket Outbox::enter() {
  std::lock_guard lock(mutex_);
  ++mails_;
  return {this, std::mem_fn(&Outbox::leave)};
}

void Outbox::leave() {
  std::lock_guard lock(mutex_);
  --mails_;
  changed_.notify_all();
}

bool Outbox::holds_mail() {
  std::lock_guard lock(mutex_);
  return mails_ > 0;
}

bool Outbox::draining() {
  std::lock_guard lock(mutex_);
  return drains_ > 0;
}

void Outbox::drain(const Deadline& lifetime) {
  const Deadline patience = lifetime.within(1min);
  const Subscription waker = patience.on_expiry([this] {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  ++drains_;
  changed_.wait(lock, [&] { return mails_ == 0 || patience.expired(); });
  --drains_;
}

}  // namespace plivet
