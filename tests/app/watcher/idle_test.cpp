#include "app/watcher/idle.hpp"

#include <future>

#include "support/imap_peer.hpp"
#include "watching.hpp"

namespace plivet::test {
namespace {

void set_check_minutes(Store& store, uint32_t minutes) {
  store::update_assistant_settings(store, [&](auto& settings) { settings.auto_check_minutes = minutes; });
}

class Watchers : public ::testing::Test, protected MailApp {
 protected:
  void deliver_to_watcher(const std::string& subject) {
    clock.await_timer(20min);
    server.deliver(fresh_mail(subject));
    clock.run_out(2s);
  }
  void await_notification(const std::string& subject) {
    wait_until([&] { return contains(notifications(*this), "Paul Martin: " + subject); });
  }
};

TEST_F(Watchers, AnnounceNewMailAndWhatCameWhileTheServerWasRestarting) {
  RunningLoop loop(services, watcher::watch_accounts);
  deliver_to_watcher("Avant");
  await_notification("Avant");

  // Between two sessions, no EXISTS tells of it.
  clock.await_timer(20min);
  server.restart();
  clock.await_timer(30s);
  server.deliver(fresh_mail("Entre-temps"));
  clock.run_out(30s);
  clock.run_out(2s);
  await_notification("Entre-temps");

  deliver_to_watcher("Après");
  await_notification("Après");
  EXPECT_THAT(window.events("inbox-updated"), ElementsAre("1", "1", "1"));
}

TEST_F(Watchers, EndWithoutACheckWhenItIsTurnedOff) {
  auto ending = std::async([&] { return watcher::idle_watch(services, alice); });
  clock.await_timer(20min);
  set_check_minutes(store, 0);
  deliver_to_watcher("Ignoré");
  EXPECT_EQ(ending.get(), watcher::Ending::for_now);
  EXPECT_THAT(window.events("inbox-updated"), IsEmpty());
}

TEST_F(Watchers, StartWithinAMinuteOfTheCheckBeingTurnedOn) {
  set_check_minutes(store, 0);
  RunningLoop loop(services, watcher::watch_accounts);
  clock.await_timer(1min);
  set_check_minutes(store, 5);
  clock.advance(1min);
  deliver_to_watcher("Bonjour");
  await_notification("Bonjour");
}

Dialogue idling(const std::string& capabilities, const Dialogue& rest) {
  Dialogue dialogue{"C: CAPABILITY", "S: * CAPABILITY " + capabilities, "S: OK"};
  append(dialogue, rest);
  return dialogue;
}

const Dialogue refusing{"C: CAPABILITY", "S: NO not now"};
const Dialogue dropping = idling("IMAP4rev1 IDLE", {R"(C: EXAMINE "INBOX")", "S: * 3 EXISTS", "S: OK",
                                                    "C: IDLE", "S: + idling", "HANG UP"});

TEST(Watcher, PausesLongerAfterEachFailureAndAfterAServerDropsIdle) {
  std::vector<Dialogue> dialogues(7, refusing);
  append(dialogues, {dropping, refusing});
  ImapPeer peer(dialogues);
  TestApp app;
  store_account(app, peer.account());
  RunningLoop loop(app.services, [](const Services& services) { watcher::idle_watch(services, alice); });
  // The client's time limits while connected may have the length of the next pause.
  std::size_t ended = 0;
  for (Duration pause : {30s, 60s, 120s, 240s, 480s, 600s, 600s, 30s}) {
    peer.await_ended(++ended);
    app.clock.run_out(pause);
  }
  peer.await_end();
  app.clock.await_timer(30s);
}

TEST(Watcher, DropsAServerThatFallsSilentBeforeIdleAndPausesAsAfterAFailure) {
  ImapPeer peer({{"STOP ANSWERING"}, idling("IMAP4rev1 IDLE", {R"(C: EXAMINE "INBOX")", "STOP ANSWERING"})});
  TestApp app;
  store_account(app, peer.account());
  RunningLoop loop(app.services, [](const Services& services) { watcher::idle_watch(services, alice); });
  app.clock.run_out(1min);
  app.clock.run_out(30s);
  peer.await_end();
  app.clock.run_out(1min);
  app.clock.await_timer(60s);
}

TEST(Watcher, GivesUpOnAServerWithoutIdle) {
  ImapPeer peer(idling("IMAP4rev1", {}));
  TestApp app;
  EXPECT_EQ(watcher::idle_watch(app.services, store_account(app, peer.account()).id),
            watcher::Ending::for_good);
}

}  // namespace
}  // namespace plivet::test
