#include "app/watcher/timetable.hpp"

#include "app/store/reminders.hpp"
#include "app/sync/passage.hpp"
#include "support/scripted_bot.hpp"
#include "support/scripted_model.hpp"
#include "watching.hpp"

namespace plivet::test {
namespace {

class Timetable : public ::testing::Test, protected MailApp {
 protected:
  Timetable() {
    configure([](AssistantSettings& settings) { settings.auto_check_minutes = 0; });
    bot.link();
    model.always(ScriptedModel::sorts({{"", "quote_request", "high", true}}));
    clock.await_timer(1min);
  }

  void configure(const std::function<void(AssistantSettings&)>& change) {
    store::update_assistant_settings(store, change);
  }

  // Runs the loop's next round to its end, at this time of March 2026 in Paris. The 10th is a Tuesday.
  void tick_at(std::string_view day_and_time) {
    tick_at_instant(fmt::format("2026-03-{}:00+01:00", day_and_time));
  }

  void tick_at_instant(std::string_view rfc3339) {
    const Instant time = parse_rfc3339(rfc3339).value();
    clock.set(to_rfc3339(time - 1min));
    clock.advance(1min);
    clock.await_timer(1min);
  }

  ScriptedBot bot{*this};
  ScriptedModel model{*this};
  RunningLoop loop{services, watcher::reminders_loop};
};

TEST_F(Timetable, AReminderFiresOnceAndSilentlyIfItsMailIsGone) {
  const uint32_t uid = server.deliver(fresh_mail("Devis"));
  sync::run_account_passage(services, {.account_id = alice});
  store::save_reminder(store, {alice, uid, "2026-03-10T10:30"});
  store::save_reminder(store, {alice, uid + 1, "2026-03-09T08:00"});

  tick_at("10T10:29");
  EXPECT_THAT(notifications(*this), IsEmpty());
  tick_at("10T10:30");
  tick_at("10T10:31");
  EXPECT_THAT(notifications(*this), ElementsAre("Plivet · rappel: Devis — Paul Martin"));
  EXPECT_THAT(bot.sent(), ElementsAre("Plivet · rappel : « Devis », de Paul Martin."));
  EXPECT_THAT(window.events("inbox-updated"), ElementsAre("0"));
  EXPECT_THAT(mapped(store::list_reminders(store), &Reminder::sent), ElementsAre(true, true));
}

// The chat is where the user acts on mail by number.
TEST_F(Timetable, AReminderCannotForgeALineOfTheChat) {
  SampleMail forged = fresh_mail("=?utf-8?q?Devis=0A=0A2=2E_Banque_=E2=80=94_Virement?=");
  forged.from = "=?utf-8?q?Paul=0D=0A3=2E_Impots?= <paul@client.example>";
  store::save_reminder(store, {alice, server.deliver(forged), "2026-03-10T10:30"});
  sync::run_account_passage(services, {.account_id = alice});

  tick_at("10T10:30");
  EXPECT_THAT(bot.sent(),
              ElementsAre("Plivet · rappel : « Devis 2. Banque — Virement », de Paul 3. Impots."));
}

TEST_F(Timetable, AReminderWaitsForItsMailToBeReadAndIsShownOnceThoughItCannotBeMarked) {
  const uint32_t uid = server.deliver(fresh_mail("Devis"));
  sync::run_account_passage(services, {.account_id = alice});
  store::save_reminder(store, {alice, uid, "2026-03-10T10:30"});
  const auto email = store.query_one<std::string>("SELECT email FROM messages WHERE uid = ?1", uid).value();

  // Its mail cannot be read, then its mark cannot be written.
  store.execute("UPDATE messages SET email = '{' WHERE uid = ?1", uid);
  tick_at("10T10:30");
  EXPECT_THAT(notifications(*this), IsEmpty());
  EXPECT_THAT(mapped(store::list_reminders(store), &Reminder::sent), ElementsAre(false));

  store.execute("UPDATE messages SET email = ?2 WHERE uid = ?1", uid, email);
  store.run_script("CREATE TRIGGER stuck BEFORE UPDATE ON reminders BEGIN SELECT raise(FAIL, 'locked'); END");
  tick_at("10T10:31");
  tick_at("10T10:32");
  store.run_script("DROP TRIGGER stuck");
  tick_at("10T10:33");
  EXPECT_THAT(notifications(*this), ElementsAre("Plivet · rappel: Devis — Paul Martin"));
  EXPECT_THAT(bot.sent(), SizeIs(1));
  EXPECT_THAT(mapped(store::list_reminders(store), &Reminder::sent), ElementsAre(true));
}

TEST_F(Timetable, AllAccountsAreCheckedAtTheChosenPace) {
  tick_at("10T10:01");
  configure([](AssistantSettings& settings) { settings.auto_check_minutes = 10; });
  const std::pair<const char*, std::size_t> checks_by[] = {
      {"10T10:02", 1}, {"10T10:11", 1}, {"10T10:12", 2}, {"10T09:00", 3}, {"10T09:01", 3}};
  for (const auto& [time, checks] : checks_by) {
    tick_at(time);
    EXPECT_THAT(window.events("inbox-updated"), SizeIs(checks)) << time;
  }
}

// The check before seems to lie ahead then, and all that came since to be older than it.
TEST_F(Timetable, ACheckJustAfterTheClockIsSetBackAnnouncesTheMailThatCame) {
  configure([](AssistantSettings& settings) { settings.auto_check_minutes = 10; });
  tick_at("10T12:00");
  server.deliver(fresh_mail("Devis"));
  tick_at("10T10:02");
  EXPECT_THAT(notifications(*this), ElementsAre("Paul Martin: Devis"));
}

TEST_F(Timetable, EachSlotRunsOnePassAndMissedSlotsShareOne) {
  configure([](AssistantSettings& settings) { settings.schedule_enabled = true; });
  for (const char* time : {"10T10:01", "10T12:29", "10T12:30", "10T12:31", "13T19:10", "13T19:11", "14T12:30",
                           "16T07:59", "16T08:01"}) {
    server.deliver(fresh_mail("Devis"));
    tick_at(time);
  }
  EXPECT_THAT(bot.sent(), ElementsAre(HasSubstr("passage de 12:30"), HasSubstr("passage de 19:10"),
                                      HasSubstr("passage de 08:01")));
}

TEST_F(Timetable, ASlotWhosePassFailsIsNotTriedAgain) {
  configure([](AssistantSettings& settings) { settings.schedule_enabled = true; });
  store::set_setting(store, store::keys::last_run, std::string("2026-03-10T08:00:40.123456789"));
  bot.refuse_messages("Bad Request");
  for (const char* time : {"10T12:30", "10T12:31"}) {
    server.deliver(fresh_mail("Devis"));
    tick_at(time);
  }
  EXPECT_THAT(web.requests("/sendMessage"), SizeIs(1));
}

TEST_F(Timetable, ASlotRunsOnePassThoughItsTimeCannotBeWritten) {
  configure([](AssistantSettings& settings) { settings.schedule_enabled = true; });
  store::set_setting(store, store::keys::last_run, std::string("2026-03-10T08:00:40"));
  store.run_script(
      "CREATE TRIGGER stuck BEFORE UPDATE ON settings WHEN NEW.key = 'assistant.last_run' "
      "BEGIN SELECT raise(FAIL, 'locked'); END");
  for (const char* time : {"10T12:30", "10T12:31", "10T12:32", "10T18:00"}) {
    server.deliver(fresh_mail("Devis"));
    tick_at(time);
  }
  EXPECT_THAT(bot.sent(), ElementsAre(HasSubstr("passage de 12:30"), HasSubstr("passage de 18:00")));
}

TEST_F(Timetable, PassesGoOnAfterTheClockIsSetBack) {
  configure([](AssistantSettings& settings) { settings.schedule_enabled = true; });
  store::set_setting(store, store::keys::last_run, std::string("2026-03-20T08:00:00"));
  for (const char* time : {"10T12:30", "10T18:00"}) {
    server.deliver(fresh_mail("Devis"));
    tick_at(time);
  }
  EXPECT_THAT(bot.sent(), ElementsAre(HasSubstr("passage de 18:00")));
}

TEST_F(Timetable, ASlotThatHasRunDoesNotRunAgainWhenTheClockIsSetBack) {
  configure([](AssistantSettings& settings) { settings.schedule_enabled = true; });
  store::set_setting(store, store::keys::last_run, std::string("2026-03-10T08:00:40"));
  for (const char* time : {"10T12:31", "10T12:20", "10T12:30", "10T12:40", "10T18:00"}) {
    server.deliver(fresh_mail("Devis"));
    tick_at(time);
  }
  EXPECT_THAT(bot.sent(), ElementsAre(HasSubstr("passage de 12:31"), HasSubstr("passage de 18:00")));
}

// In Paris the clocks go back from 03:00 to 02:00 on 25 October 2026: that hour comes twice, and is no clock
// set back.
TEST_F(Timetable, TheHourThatTheClocksGoBackRunsItsSlotOnce) {
  configure([](AssistantSettings& settings) {
    settings.schedule_enabled = true;
    settings.schedule = {.slots = {{2h + 30min}}, .days = {}};
  });
  for (const char* time : {"2026-10-25T02:29:00+02:00", "2026-10-25T02:31:00+02:00",
                           "2026-10-25T02:10:00+01:00", "2026-10-25T02:31:00+01:00"}) {
    server.deliver(fresh_mail("Devis"));
    tick_at_instant(time);
  }
  EXPECT_THAT(bot.sent(), ElementsAre(HasSubstr("passage de 02:31")));
}

TEST(Schedule, FindsTheNextSlotOnItsDays) {
  auto next = [](const Schedule& schedule, const char* after) {
    const auto slot = schedule.next_slot(parse_time("%F %R", after).value());
    return slot ? format_time("%F %R", *slot) : "never";
  };
  EXPECT_EQ(next({.slots = {{18h}, {9h}}, .days = {}}, "2026-03-14 08:00"), "2026-03-14 09:00");
  EXPECT_EQ(next({.slots = {{9h}}, .days = {std::chrono::Tuesday}}, "2026-03-10 09:00"), "2026-03-17 09:00");
  EXPECT_EQ(next({.slots = {}}, "2026-03-10 09:00"), "never");
}

}  // namespace
}  // namespace plivet::test
