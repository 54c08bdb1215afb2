#include "mail/net/stall_watch.hpp"

namespace plivet::net {

StallWatch::StallWatch(GCancellable* connection, const Deadline& deadline, std::optional<Duration> limit)
    : connection_(connection) {
  if (!limit) return;
  call_.reset(g_cancellable_new());
  if (g_cancellable_is_cancelled(connection)) g_cancellable_cancel(call_.get());
  // The limit is a child of the deadline, so the deadline reaches the call through it too.
  limit_.emplace(deadline.within(*limit));
  interruption_ = limit_->on_expiry([call = call_.get()] { g_cancellable_cancel(call); });
}

GCancellable* StallWatch::connection_after_failure() const {
  if (interrupted()) g_cancellable_cancel(connection_);
  return connection_;
}

}  // namespace plivet::net
