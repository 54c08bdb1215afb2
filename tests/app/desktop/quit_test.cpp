#include <future>

#include "app/desktop/quit_handshake.hpp"
#include "app/services/shared_state.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

TEST(QuitHandshake, WaitsOnlyForAPageThatListensAndOnlyUntilItAnswersWhetherItKeptMail) {
  TestApp app;
  desktop::QuitHandshake handshake;
  auto quit = [&] {
    return std::async(std::launch::async, [&] { return handshake.let_page_finish(app.services, 3s); });
  };
  auto told = [&](std::size_t quits) {
    wait_until([&] { return app.window.events("quitting").size() == quits; });
  };

  // The fake clock stands still: waiting at all would never end.
  EXPECT_TRUE(handshake.let_page_finish(app.services, 3s));
  EXPECT_THAT(app.window.events("quitting"), IsEmpty());

  handshake.page_listens();
  auto answered = quit();
  told(1);
  handshake.page_ready(0, false);
  EXPECT_TRUE(answered.get());

  // A mail that the user sent could not leave.
  auto kept = quit();
  told(2);
  handshake.page_ready(1, true);
  EXPECT_FALSE(kept.get());

  auto silent = quit();
  app.clock.run_out(3s);
  EXPECT_TRUE(silent.get());

  auto gone = quit();
  told(4);
  handshake.page_gone();
  EXPECT_TRUE(gone.get());
  EXPECT_TRUE(handshake.let_page_finish(app.services, 3s));
  EXPECT_EQ(app.window.events("quitting"), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(QuitHandshake, WaitsPastItsPatienceForASendStillOnItsWayAndThenForThePageOnlyBriefly) {
  TestApp app;
  desktop::QuitHandshake handshake;
  handshake.page_listens();
  auto quit = [&] {
    return std::async(std::launch::async, [&] { return handshake.let_page_finish(app.services, 3s); });
  };
  // How long the outbox waits at most for mail on its way.
  constexpr auto send_limit = 1min;

  // The page's send fails after its three seconds, and the page says so.
  Outbox::Ticket sending = app.services.state.outbox.enter();
  auto failed = quit();
  app.clock.run_out(3s);
  app.clock.await_timer(send_limit);
  sending.reset();
  handshake.page_ready(0, true);
  EXPECT_FALSE(failed.get());

  // A page that never answers holds the quit only for the send and three seconds more.
  sending = app.services.state.outbox.enter();
  auto silent = quit();
  app.clock.run_out(3s);
  app.clock.await_timer(send_limit);
  sending.reset();
  app.clock.run_out(3s);
  EXPECT_TRUE(silent.get());

  // A send that is still on its way once the outbox has waited its longest, on a slow line, is not cut off.
  sending = app.services.state.outbox.enter();
  auto slow = quit();
  app.clock.run_out(3s);
  app.clock.run_out(send_limit);
  app.clock.run_out(3s);
  EXPECT_FALSE(slow.get());
  sending.reset();
  handshake.page_ready(2, false);
}

}  // namespace
}  // namespace plivet::test
