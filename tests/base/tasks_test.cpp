#include "base/tasks.hpp"

#include <latch>

#include "base/deadline.hpp"
#include "base/error.hpp"
#include "support/expect.hpp"
#include "support/fake_clock.hpp"

namespace plivet::test {
namespace {

TEST(Deadline, AChildExpiresWithItsParentButNotTheReverse) {
  FakeClock clock;
  Deadline root(clock);
  Deadline nested = root.within(5s).within(1h);
  int calls = 0;
  Subscription kept = nested.on_expiry([&] { ++calls; });
  {
    Subscription dropped = nested.on_expiry([&] { calls += 100; });
  }

  clock.advance(4s);
  EXPECT_FALSE(nested.expired());
  clock.advance(1s);
  EXPECT_TRUE(nested.expired());
  EXPECT_FALSE(root.expired());
  Subscription late = nested.on_expiry([&] { ++calls; });
  EXPECT_EQ(calls, 2);
}

TEST(Deadline, CancellingEndsASleepOnTheRealClock) {
  SystemClock clock;
  Deadline root(clock);
  EXPECT_TRUE(root.sleep(1ms));
  TaskPool pool;
  pool.spawn([&] { root.cancel(); });
  EXPECT_FALSE(root.sleep(1h));
}

TEST(TaskPool, GrowsSoThatNoTaskWaits) {
  std::latch all_running(50);
  TaskPool pool;
  for (int i = 0; i < 50; ++i) pool.spawn([&] { all_running.arrive_and_wait(); });
  wait_until([&] { return all_running.try_wait(); });
}

TEST(TaskPool, WithOneThreadKeepsOrderAndSurvivesAFailure) {
  std::vector<int> order;
  TaskPool serial(1);
  serial.spawn([] { fail("expected by the test"); });
  for (int i = 0; i < 200; ++i) serial.spawn([&, i] { order.push_back(i); });
  serial.wait_idle();
  EXPECT_THAT(order, SizeIs(200));
  EXPECT_TRUE(std::ranges::is_sorted(order));
}

TEST(OneAtATime, AWaitEndsWithItsDeadlineAndTheNextTurnComesWhenTheLastEnds) {
  FakeClock clock;
  Deadline lifetime(clock);
  OneAtATime line;
  OneAtATime::Turn first = line.wait(lifetime);
  ASSERT_TRUE(first);

  const Deadline given_up = lifetime.child();
  OneAtATime::Turn waited = first;
  TaskPool pool;
  pool.spawn([&] { waited = line.wait(given_up); });
  given_up.cancel();
  pool.wait_idle();
  EXPECT_FALSE(waited);

  pool.spawn([&] { waited = line.wait(lifetime); });
  first.reset();
  pool.wait_idle();
  EXPECT_TRUE(waited);
}

}  // namespace
}  // namespace plivet::test
