#include "app/scheduled/worker.hpp"

#include <atomic>
#include <future>

#include "app/scheduled/scheduling.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/accounts.hpp"
#include "app/store/scheduled_sends.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"
#include "support/smtp_peer.hpp"

namespace plivet::test {
namespace {

struct Worker : testing::Test {
  std::optional<SmtpPeer> peer;
  TestApp app;
  const Services& services = app.services;

  void serve(SmtpPeer::Script script = {}) { store_account(app, peer.emplace(std::move(script)).account()); }

  void schedule(std::string subject, Duration delay = 0s, store::Planner planner = store::Planner::user) {
    scheduled::schedule_job(
        services, app.clock.now() + delay,
        scheduled::MailJob{.account_id = alice, .to = {bob}, .subject = std::move(subject)}, planner);
  }

  static void start(TestApp& on) {
    on.services.tasks.spawn([&on] { scheduled::run_worker(on.services); });
  }

  void check_after(Duration delay) {
    app.clock.advance(delay);
    scheduled::send_due_mail(services);
  }

  std::string send_now(int64_t id) {
    return failure_of([&] { scheduled::send_scheduled_now(services, id); });
  }
  // Lets the writes that the store refused be tried again until `done`.
  void settle_until(const std::function<bool()>& done) {
    wait_until([&] {
      app.clock.advance(20s);
      return done();
    });
  }
  std::vector<ScheduledItem> listed() { return store::list_scheduled_sends(app.store); }
  std::vector<std::string> notices() { return mapped(app.notifier.shown(), &platform::Notification::body); }
};

TEST_F(Worker, SendsWhatIsOverdueAtOnceAndTheRestOnTime) {
  serve();
  schedule("later", 20s);
  schedule("second");
  schedule("first", -1h);
  start(app);
  wait_until([&] { return app.window.events("scheduled-changed").size() == 2; });
  app.clock.await_timer(20s);
  EXPECT_THAT(peer->messages(), ElementsAre(HasSubstr("first"), HasSubstr("second")));

  app.clock.advance(20s);
  wait_until([&] { return listed().empty(); });
  EXPECT_EQ(send_now(1), "cet envoi est déjà parti");
}

TEST_F(Worker, TriesFiveTimesAndTellsOfTheFirstAndTheLast) {
  serve({.answers = {{".", "451 later"}}});
  schedule("Devis", -1h);
  check_after(0s);
  EXPECT_EQ(listed().at(0).send_at, "2026-03-10T09:05:00Z");
  EXPECT_FALSE(listed().at(0).given_up);
  for (int check = 0; check < 6; ++check) check_after(5min);

  const std::string error = "envoi impossible : transient error (451): later";
  EXPECT_THAT(peer->messages(), SizeIs(5));
  EXPECT_EQ(listed().at(0).error, error);
  EXPECT_TRUE(listed().at(0).given_up);
  EXPECT_THAT(notices(),
              ElementsAre("Le mail n'est pas parti (" + error + "). Plivet réessaie dans 5 minutes.",
                          "Le mail n'est pas parti (" + error + "). Ouvre « Programmés » pour le relancer."));
  EXPECT_EQ(send_now(1), error);
  serve();
  EXPECT_EQ(send_now(1), "(no failure)");
  EXPECT_THAT(listed(), IsEmpty());
}

TEST_F(Worker, LeavesWhatARemovedAccountHadScheduledToTheUserEvenOnceItComesBack) {
  serve();
  schedule("Devis", 1h);
  schedule("Relance", 2h);
  store::delete_account(app.store, alice);
  // Such as a composer left open, or an agent that had checked the account a moment before.
  EXPECT_EQ(failure_of([&] { schedule("Oubli", 3h); }), "compte introuvable");
  check_after(1h);
  serve();  // the same address, on another server
  for (int check = 0; check < 3; ++check) check_after(1h);

  EXPECT_THAT(peer->messages(), IsEmpty());
  EXPECT_THAT(notices(), IsEmpty());
  EXPECT_THAT(listed(), testing::Each(testing::Field(&ScheduledItem::error,
                                                     "le compte de cet envoi a été retiré de Plivet")));
  EXPECT_THAT(listed(), testing::Each(testing::Field(&ScheduledItem::given_up, true)));
  scheduled::cancel_scheduled(services, 1);
  EXPECT_EQ(send_now(2), "(no failure)");
  EXPECT_THAT(peer->messages(), ElementsAre(HasSubstr("Relance")));
  EXPECT_THAT(listed(), IsEmpty());
}

TEST_F(Worker, SendsWhatAnAgentPlannedOnlyWhileAgentsMaySend) {
  serve();
  store::set_setting(app.store, store::keys::agents_may_send, true);
  schedule("agent, early", 1min, store::Planner::agent);
  schedule("agent, late", 1h, store::Planner::agent);
  schedule("user", 1h);
  check_after(1min);
  store::set_setting(app.store, store::keys::agents_may_send, false);
  check_after(1h);
  // Allowed again, agents do not get back what they had planned before.
  store::set_setting(app.store, store::keys::agents_may_send, true);
  check_after(1h);

  EXPECT_THAT(peer->messages(), ElementsAre(HasSubstr("agent, early"), HasSubstr("user")));
  const std::string refused =
      "programmé par un agent, alors que l'envoi depuis un agent est désormais désactivé";
  ASSERT_THAT(listed(), SizeIs(1));
  EXPECT_EQ(listed()[0].subject, "agent, late");
  EXPECT_EQ(listed()[0].error, refused);
  EXPECT_TRUE(listed()[0].given_up);
  EXPECT_THAT(notices(), ElementsAre("Le mail n'est pas parti (" + refused +
                                     "). Ouvre « Programmés » pour le relancer."));
  // The user may send it, switch or not.
  store::set_setting(app.store, store::keys::agents_may_send, false);
  EXPECT_EQ(send_now(2), "(no failure)");
  EXPECT_THAT(peer->messages(), SizeIs(3));
}

TEST_F(Worker, TriesAnAgentsMailAgainWhenItCannotReadWhetherAgentsMaySend) {
  serve();
  store::set_setting(app.store, store::keys::agents_may_send, true);
  schedule("agent", 1min, store::Planner::agent);
  app.store.run_script("ALTER TABLE settings RENAME TO settings_away");
  check_after(1min);
  app.store.run_script("ALTER TABLE settings_away RENAME TO settings");
  ASSERT_THAT(listed(), SizeIs(1));
  EXPECT_THAT(listed()[0].error, Optional(HasSubstr("settings")));
  EXPECT_FALSE(listed()[0].given_up);

  check_after(5min);
  EXPECT_THAT(peer->messages(), ElementsAre(HasSubstr("agent")));
}

TEST_F(Worker, AMailServerThatFallsSilentFailsTheSendAndLeavesItCancellable) {
  ImapPeer silent({"C: ...", "STOP ANSWERING"});
  store_account(app, silent.account());
  scheduled::schedule_job(
      services, app.clock.now(),
      scheduled::MailJob{.account_id = alice, .to = {bob}, .subject = "Tr", .forward = {{"INBOX", 42}}},
      store::Planner::user);
  auto check = std::async([&] { scheduled::send_due_mail(services); });
  silent.await_end();
  app.clock.run_out_for(2min, check);
  EXPECT_EQ(listed().at(0).error, "délai dépassé en joignant le serveur");
  scheduled::cancel_scheduled(services, 1);
  EXPECT_THAT(listed(), IsEmpty());
}

TEST_F(Worker, ReportsAJobThatCannotBeRead) {
  serve();
  for (const char* job :
       {R"({"kind":"mail","account_id":"a","to":[],"subject":""})",
        R"({"kind":"reply","account_id":"a","folder":"","uid":1,"body":"","files":[["a.pdf","","?"]]})"}) {
    store::insert_scheduled_send(app.store, {.send_at = "2026-01-01T00:00:00Z"}, job, store::Planner::user);
  }
  check_after(0s);
  const std::string unreadable = "envoi programmé illisible : son enregistrement est incomplet ou abîmé";
  EXPECT_EQ(listed().at(0).error, unreadable);
  EXPECT_EQ(listed().at(1).error, "pièce jointe illisible : a.pdf");
  EXPECT_EQ(send_now(1), unreadable);
  scheduled::cancel_scheduled(services, 1);
}

TEST_F(Worker, AMailThatIsLeavingCanBeNeitherSentAgainNorCancelled) {
  Guarded<std::vector<std::string>> refusals;
  serve({.on_message = [&] {
    *refusals.lock() = {send_now(1), failure_of([&] { scheduled::cancel_scheduled(services, 1); })};
  }});
  schedule("Devis");
  check_after(0s);
  EXPECT_THAT(refusals.copy(), ElementsAre("cet envoi est déjà en train de partir",
                                           "cet envoi est déjà parti, ou en train de partir"));
  EXPECT_THAT(peer->messages(), SizeIs(1));
}

TEST_F(Worker, AMailThatADeadProcessWasSendingIsCancelledOnlyOnceTheNextStartGivesItUp) {
  serve();
  schedule("Devis", -1h);
  app.store.execute("UPDATE scheduled_sends SET claimed_at = datetime(?1), claimed_by = 'an earlier run'",
                    to_rfc3339_z(app.clock.now()));
  // However long ago, that process may have sent it.
  app.clock.advance(2h);
  EXPECT_EQ(failure_of([&] { scheduled::cancel_scheduled(services, 1); }),
            "cet envoi est déjà parti, ou en train de partir");

  start(app);
  wait_until([&] { return listed().at(0).error.has_value(); });
  scheduled::cancel_scheduled(services, 1);
  EXPECT_THAT(listed(), IsEmpty());
}

TEST_F(Worker, RacingWithTheUserSendsEachMailOnce) {
  constexpr int count = 20;
  serve();
  for (int id = 1; id <= count; ++id) schedule(fmt::format("Mail {}", id));
  {
    TaskPool senders;
    senders.spawn([this] { check_after(0s); });
    for (int id = 1; id <= count; ++id) senders.spawn([this, id] { send_now(id); });
  }
  EXPECT_THAT(listed(), IsEmpty());
  for (int id = 1; id <= count; ++id) {
    EXPECT_THAT(peer->messages(), Contains(HasSubstr(fmt::format("Subject: Mail {}\r\n", id))).Times(1));
  }
}

TEST_F(Worker, NeverRetriesAMailWhoseFateIsUnknown) {
  // While the worker sends the first mail, the user tries the second, which the worker has listed as due too.
  std::atomic<bool> tried = false;
  serve({.answers = {{".", SmtpPeer::hang_up}}, .on_message = [&] {
           if (!tried.exchange(true)) send_now(2);
         }});
  schedule("first");
  schedule("second");
  check_after(0s);
  check_after(1h);
  EXPECT_THAT(peer->messages(), SizeIs(2));
  EXPECT_THAT(listed(), testing::Each(testing::Field(&ScheduledItem::given_up, true)));
  for (int row : {0, 1}) EXPECT_THAT(listed().at(row).error.value(), HasSubstr("peut-être parti"));
  EXPECT_THAT(notices(), ElementsAre(StartsWith("L'envoi n'a pas été confirmé")));
}

TEST_F(Worker, StartsNoFurtherMailOnceAQuitWaitsForTheOneOnItsWay) {
  Outbox& outbox = app.services.state.outbox;
  Guarded<std::future<void>> quit;
  serve({.on_message = [&] {
    {
      auto quitting = quit.lock();
      if (quitting->valid()) return;
      *quitting = std::async(std::launch::async, [&] { outbox.drain(services.lifetime); });
    }
    wait_until([&] { return outbox.draining(); });
  }});
  schedule("first");
  schedule("second");
  check_after(0s);
  quit.lock()->get();
  EXPECT_THAT(peer->messages(), ElementsAre(HasSubstr("first")));
  EXPECT_THAT(listed(), ElementsAre(testing::Field(&ScheduledItem::subject, "second")));
  EXPECT_EQ(listed().at(0).error, std::nullopt);

  // The quit called off, it goes at the next check.
  check_after(20s);
  EXPECT_THAT(peer->messages(), SizeIs(2));
  EXPECT_THAT(listed(), IsEmpty());
}

TEST_F(Worker, NeverResendsAMailThatItCouldNotStrikeOffTheList) {
  serve();
  schedule("by hand", 1h);
  schedule("by the worker");
  app.store.run_script(
      "CREATE TRIGGER full BEFORE DELETE ON scheduled_sends BEGIN SELECT raise(FAIL, 'disk full'); END");
  EXPECT_EQ(send_now(1), "(no failure)");
  check_after(0s);
  check_after(2h);
  EXPECT_THAT(peer->messages(), SizeIs(2));

  app.store.run_script("DROP TRIGGER full");
  settle_until([&] { return listed().empty(); });
  EXPECT_THAT(peer->messages(), SizeIs(2));
}

TEST_F(Worker, RecordsAFailureOnceTheStoreTakesItAgain) {
  app.store.run_script(R"(
      CREATE TRIGGER full BEFORE UPDATE OF error ON scheduled_sends BEGIN SELECT raise(FAIL, 'disk full'); END)");
  auto recorded = [&] { return listed().at(0).error.has_value(); };

  serve({.answers = {{".", "451 later"}}});
  schedule("Devis");
  check_after(0s);
  check_after(1h);
  EXPECT_THAT(peer->messages(), SizeIs(1));
  EXPECT_THAT(notices(), ElementsAre(testing::EndsWith("Ouvre « Programmés » pour le relancer.")));
  app.store.run_script("DROP TRIGGER full");
  settle_until(recorded);
  EXPECT_THAT(notices(), SizeIs(1));
  check_after(5min);
  EXPECT_THAT(peer->messages(), SizeIs(2));
  scheduled::cancel_scheduled(services, 1);

  // One that may have left is given up, whoever sent it.
  app.store.run_script(R"(
      CREATE TRIGGER full BEFORE UPDATE OF error ON scheduled_sends BEGIN SELECT raise(FAIL, 'disk full'); END)");
  serve({.answers = {{".", SmtpPeer::hang_up}}});
  schedule("Relance", 1h);
  EXPECT_THAT(send_now(2), HasSubstr("peut-être parti"));
  app.store.run_script("DROP TRIGGER full");
  settle_until(recorded);
  check_after(2h);
  EXPECT_THAT(peer->messages(), SizeIs(1));
  EXPECT_THAT(listed().at(0).error.value(), HasSubstr("peut-être parti"));
}

TEST_F(Worker, GivesUpAtStartUpWhatADeadProcessWasSending) {
  // The next process finds the table as it stood while the server held the message.
  TestApp next;
  serve({.on_message = [&] {
    app.store.execute("VACUUM INTO ?1", (next.profile.path() / "crash.db").string());
  }});
  schedule("Devis");
  check_after(0s);
  store_account(next, peer->account());
  next.store.execute("ATTACH ?1 AS crash", (next.profile.path() / "crash.db").string());
  next.store.execute("INSERT INTO scheduled_sends SELECT * FROM crash.scheduled_sends");

  // Even when the store refuses it at first.
  next.store.run_script(R"(
      CREATE TRIGGER locked BEFORE UPDATE OF error ON scheduled_sends BEGIN SELECT raise(FAIL, 'locked'); END)");
  start(next);
  next.clock.await_timer(20s);
  next.store.run_script("DROP TRIGGER locked");
  next.clock.run_out(20s);
  wait_until([&] { return store::list_scheduled_sends(next.store).at(0).error.has_value(); });
  EXPECT_THAT(peer->messages(), SizeIs(1));
  EXPECT_THAT(store::list_scheduled_sends(next.store).at(0).error.value(), HasSubstr("peut-être parti"));

  store_account(next, peer.emplace(SmtpPeer::Script{}).account());
  scheduled::send_scheduled_now(next.services, 1);
  EXPECT_THAT(peer->messages(), SizeIs(1));
}

TEST_F(Worker, AtStartUpGivesUpOnlyWhatEarlierRunsClaimed) {
  // One claimed before runs were named, in the second this run starts in; one by a run whose clock was ahead.
  const std::pair<std::string_view, Duration> earlier_claims[] = {{"NULL", 0s}, {"'an earlier run'", 1h}};
  serve();
  schedule("by hand", 1h);
  for (auto [run, ahead] : earlier_claims) {
    schedule("interrupted", -1h);
    app.store.execute(fmt::format("UPDATE scheduled_sends SET claimed_at = datetime(?1), claimed_by = {} "
                                  "WHERE id = last_insert_rowid()",
                                  run),
                      to_rfc3339_z(app.clock.now() + ahead));
  }
  auto given_up = [&] {
    return mapped(listed(), [](const ScheduledItem& item) { return item.error.has_value(); });
  };

  // The first try meets a locked store, and the second comes while this run's own send is under way.
  std::optional<std::vector<bool>> during_the_send;
  // Only the worker's own pause runs out: the send's time limit must not.
  serve({.on_message = [&] {
    app.store.run_script("DROP TRIGGER locked");
    app.clock.run_out(20s);
    wait_until([&] { return given_up() != std::vector{false, false, false}; });
    during_the_send = given_up();
  }});
  app.store.run_script(R"(
      CREATE TRIGGER locked BEFORE UPDATE OF error ON scheduled_sends BEGIN SELECT raise(FAIL, 'locked'); END)");
  start(app);
  app.clock.await_timer(20s);
  EXPECT_EQ(send_now(1), "(no failure)");

  // Listed by time: the interrupted ones first.
  EXPECT_THAT(during_the_send, testing::Optional(ElementsAre(true, true, false)));
  EXPECT_THAT(peer->messages(), SizeIs(1));
  EXPECT_THAT(given_up(), ElementsAre(true, true));
}

}  // namespace
}  // namespace plivet::test
