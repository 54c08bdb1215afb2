#pragma once

#include <gio/gio.h>

#include <optional>

#include "base/deadline.hpp"
#include "base/handle.hpp"

namespace plivet::net {

// Guards one blocking call on a connection: it is interrupted with the connection, and also once it has
// waited the stall limit, if there is one. The limit acts on a cancellable of the call's own, so a call that
// has returned leaves the connection as it was, however late the limit's timer fires.
class StallWatch {
 public:
  // `connection` is interrupted by `deadline` and must outlive the watch.
  StallWatch(GCancellable* connection, const Deadline& deadline, std::optional<Duration> limit);
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;

  // For the call to be interrupted by.
  GCancellable* cancellable() const { return call_ ? call_.get() : connection_; }
  bool interrupted() const { return g_cancellable_is_cancelled(cancellable()); }
  // Once the call has failed. If the limit ended it, the connection stays interrupted, as it would after
  // the deadline, so that nothing more waits on a server that fell silent.
  GCancellable* connection_after_failure() const;

 private:
  GCancellable* connection_;
  Handle<GCancellable, g_object_unref> call_;
  std::optional<Deadline> limit_;  // its timer runs only while it is held
  Subscription interruption_;      // last, so that it ends before what it cancels
};

}  // namespace plivet::net
