#include "mail/net/stall_watch.hpp"

#include "support/expect.hpp"
#include "support/fake_clock.hpp"

namespace plivet::test {
namespace {

// The cancellable of a connection, interrupted by its deadline as a stream's is.
struct Connection {
  explicit Connection(const Deadline& governing)
      : deadline(governing),
        ending(deadline.on_expiry([cancellable = cancellable.get()] { g_cancellable_cancel(cancellable); })) {
  }

  net::StallWatch watch() const { return net::StallWatch(cancellable.get(), deadline, 2min); }
  bool interrupted() const { return g_cancellable_is_cancelled(cancellable.get()); }

  Deadline deadline;
  Handle<GCancellable, g_object_unref> cancellable{g_cancellable_new()};
  Subscription ending;
};

TEST(StallWatch, ALimitThatRunsOutOnceTheCallHasReturnedLeavesTheConnectionAsItWas) {
  FakeClock clock;
  Connection connection{Deadline(clock)};
  {
    net::StallWatch call = connection.watch();
    // The call has returned, and its watch has not ended yet.
    clock.advance(2min);
    EXPECT_TRUE(call.interrupted());
  }
  EXPECT_FALSE(connection.interrupted());
  EXPECT_FALSE(connection.watch().interrupted());
}

TEST(StallWatch, ACallThatFailedForTheLimitOrTheDeadlineLeavesTheConnectionInterrupted) {
  FakeClock clock;
  const std::function<void(const Deadline&)> interruptions[] = {
      [&](const Deadline&) { clock.advance(1s); }, [](const Deadline& deadline) { deadline.cancel(); }};
  for (const auto& interrupt : interruptions) {
    Connection connection{Deadline(clock)};
    {
      net::StallWatch call = connection.watch();
      clock.advance(119s);
      EXPECT_FALSE(call.interrupted());
      interrupt(connection.deadline);
      EXPECT_TRUE(call.interrupted());
      call.connection_after_failure();
    }
    EXPECT_TRUE(connection.interrupted());
    EXPECT_TRUE(connection.watch().interrupted());
  }
}

}  // namespace
}  // namespace plivet::test
