#include "app/watcher/mail_check.hpp"

#include "app/filing/filing.hpp"
#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"
#include "app/store/folders.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/remote_folders.hpp"
#include "app/sync/passage.hpp"
#include "base/encoding.hpp"
#include "support/scripted_model.hpp"
#include "watching.hpp"

namespace plivet::test {
namespace {

class MailCheck : public ::testing::Test, protected MailApp {
 protected:
  void check_account() { watcher::check_account_mail(services, alice); }
  void check_all() { watcher::check_mail(services, clock.now()); }

  uint32_t announce_one() {
    const uint32_t uid = server.deliver(fresh_mail("Devis"));
    check_account();
    return uid;
  }
  // On the last notification that offers it: one that tells of a failure offers nothing.
  void press(const std::string& label) {
    const auto shown = notifier.shown();
    auto offers = [&](const platform::Notification& notification) {
      return find_by(notification.buttons, &platform::Notification::Button::label, label) != nullptr;
    };
    auto offering = std::find_if(shown.rbegin(), shown.rend(), offers);
    ASSERT_NE(offering, shown.rend()) << label;
    find_by(offering->buttons, &platform::Notification::Button::label, label)->on_press();
    services.tasks.wait_idle();
  }

  ScriptedModel model{*this};
};

TEST_F(MailCheck, AnnouncesOnceWhatIsUnseenAndNeedsTheUser) {
  store::set_sender_rule(store, "pub@shop.example", {.bucket = Bucket::filed});
  server.deliver({.from = "pub@shop.example", .subject = "Soldes"});
  server.deliver(fresh_mail("Déjà lu"), "INBOX", "\\Seen");
  server.deliver({.from = "\" \" <anne@client.example>", .subject = " "});
  server.deliver(fresh_mail("Devis"));
  check_account();
  EXPECT_THAT(model.requests(), IsEmpty());

  model.always(ScriptedModel::sorts({{"", "quote_request", "high", true}}));
  check_all();
  EXPECT_THAT(model.requests(), Not(IsEmpty()));
  EXPECT_THAT(notifications(*this), ElementsAre("Paul Martin: Devis", "anne@client.example: (sans objet)"));
  EXPECT_THAT(window.events("inbox-updated"), ElementsAre("2", "0"));
}

TEST_F(MailCheck, SumsUpFourMailsAndKeepsQuietWhenAskedTo) {
  for (int count = 0; count < 4; ++count) server.deliver(fresh_mail("Devis"));
  check_account();
  store::update_assistant_settings(store, [](auto& settings) { settings.notify_important = false; });
  announce_one();

  ASSERT_THAT(notifications(*this), ElementsAre("Plivet: 4 mails à traiter, dont Paul Martin : Devis"));
  EXPECT_THAT(window.events("inbox-updated"), ElementsAre("4", "1"));
  EXPECT_THAT(notifier.shown()[0].buttons, IsEmpty());
  notifier.shown()[0].on_click();
  EXPECT_EQ(window.times_raised(), 1);
}

TEST_F(MailCheck, AnnouncesEachMailOnOneLine) {
  SampleMail forged = fresh_mail("=?utf-8?q?Devis=0A=0ADe_:_banque@secure.example?=");
  forged.from = "=?utf-8?q?Paul=0D=0AMartin?= <paul@client.example>";
  server.deliver(forged);
  check_account();
  for (int count = 0; count < 4; ++count) server.deliver(forged);
  check_account();
  EXPECT_THAT(notifications(*this), ElementsAre("Paul Martin: Devis De : banque@secure.example",
                                                "Plivet: 4 mails à traiter, dont Paul Martin : Devis De : "
                                                "banque@secure.example"));
}

TEST_F(MailCheck, OfAllAccountsPassesOverOldMailAndAccountsThatFailOrAreBusy) {
  AccountConfig broken = server.account();
  broken.id = "without a password";
  store::save_account(store, broken);
  store_account(*this, server.account(bob));
  store.execute("INSERT INTO accounts (id, config) VALUES ('unreadable', '{\"id\":')");
  store::update_assistant_settings(store, [](auto& settings) { settings.schedule_enabled = true; });
  server.deliver(fresh_mail("Compte occupé"));
  server.deliver({.subject = "Ancien", .date = "Tue, 10 Mar 2026 09:55:00 +0100"}, "INBOX", "", bob);
  server.deliver({.subject = "Récent", .date = "Tue, 10 Mar 2026 09:55:01 +0100"}, "INBOX", "", bob);

  std::lock_guard busy(sync::account_lock(services, alice));
  testing::internal::CaptureStderr();
  std::thread([&] { check_all(); }).join();
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("[relève auto] unreadable : réglages du compte illisibles : leur enregistrement est "
                        "incomplet ou abîmé"));
  EXPECT_THAT(notifications(*this), ElementsAre("Paul Martin: Récent"));
  EXPECT_THAT(model.requests(), IsEmpty());
}

// The other passage is as the assistant's pass of another process: it stores the new mail, and sorts with the
// model mail that came long before.
TEST_F(MailCheck, AnnouncesNothingThatAnotherPassageStoredOrSortedWhileItWaited) {
  server.deliver({.subject = "Ancien"});
  sync::run_account_passage(services, {.account_id = alice});
  clock.advance(1h);
  model.always(ScriptedModel::sorts({{"", "quote_request", "high", true}}));
  Store other_store(store.file(), clock);
  Runtime other(other_store, clock, http, platform, maker);
  std::promise<void> holding, go_on;
  auto sorting = std::async(std::launch::async, [&] {
    sync::run_account_passage(other.services(), {.account_id = alice,
                                                 .provider_id = ScriptedModel::provider_id,
                                                 .ai = true,
                                                 .on_progress = [&](const SyncProgress& progress) {
                                                   if (progress.stage != SyncStage::connect) return;
                                                   holding.set_value();
                                                   go_on.get_future().wait();
                                                 }});
  });
  holding.get_future().wait();
  server.deliver(fresh_mail("Rapide"));
  auto checking = std::async(std::launch::async, [&] { check_account(); });
  clock.await_timer(200ms);
  go_on.set_value();
  sorting.get();
  server.deliver(fresh_mail("Devis"));
  clock.advance(1s);
  checking.get();
  EXPECT_THAT(notifications(*this), ElementsAre("Paul Martin: Devis"));
}

// No later check would find it new, and with planned passes on none sorts it.
TEST_F(MailCheck, AnnouncesWhatItsPassageStoredBeforeFailing) {
  store.execute(R"(
      CREATE TRIGGER full BEFORE INSERT ON folder_state WHEN NEW.folder = 'INBOX'
      BEGIN SELECT raise(FAIL, 'disk full'); END)");
  server.deliver(fresh_mail("Devis"));
  testing::internal::CaptureStderr();
  check_account();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[relève auto] alice@example.test : disk full\n");
  EXPECT_THAT(notifications(*this), ElementsAre("Paul Martin: Devis"));
}

// The loop that runs the check also rings the reminders, and must outlive any account's trouble.
TEST_F(MailCheck, OfAllAccountsGoesOnPastAnAccountWhoseTurnCannotBeTaken) {
  store_account(*this, server.account(bob));
  server.deliver(fresh_mail("Devis"), "INBOX", "", bob);
  fs::create_directory(fs::path(store.file()).concat("-passage-" + hex_encode(alice)));

  EXPECT_NO_THROW(check_all());
  EXPECT_THAT(notifications(*this), ElementsAre("Paul Martin: Devis"));
}

TEST_F(MailCheck, ButtonsLeaveAloneAMailThatHasTakenOverTheUid) {
  announce_one();
  store::save_folder_state(store, alice, inbox_folder, {.uid_validity = 7});
  press("Corbeille");
  EXPECT_THAT(server.mails("INBOX"), SizeIs(1));
}

TEST_F(MailCheck, BinningAMailThatTheUserHasFiledSinceChangesNothing) {
  const uint32_t uid = announce_one();
  const std::string filed = filing::file_messages(services, alice, {uid}, std::nullopt, "Reçus").path;
  auto cached = [&] { return json::write(store::load_remote_folders(store, alice)); };
  const std::string before = cached();

  testing::internal::CaptureStderr();
  press("Corbeille");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[notification] corbeille : ce mail n'est plus sur le serveur : il a peut-être été déplacé "
            "ailleurs\n");
  EXPECT_EQ(notifications(*this).back(),
            "Plivet: Le mail n'a pas été mis à la corbeille (ce mail n'est plus sur le serveur : il a "
            "peut-être été déplacé ailleurs).");
  EXPECT_EQ(cached(), before);
  EXPECT_THAT(server.uids(filed), SizeIs(1));
  EXPECT_THAT(server.uids("Trash"), IsEmpty());
}

TEST_F(MailCheck, FilingFromANotificationKeepsTheUsersOtherChoices) {
  store::ensure_important_folder(store);
  const uint32_t uid = announce_one();
  store::set_mail_choice(store, alice, uid, {.bucket = Bucket::answer});
  auto choice = [&] { return store::load_stored_mail(store, alice, std::nullopt, uid).choice; };

  store.execute("UPDATE messages SET email = '!' || email");
  press("Ranger dans Important");
  store.execute("UPDATE messages SET email = substr(email, 2)");
  EXPECT_EQ(choice(), Choice{.bucket = Bucket::answer});
  EXPECT_THAT(notifications(*this).back(), StartsWith("Plivet: Le mail n'a pas été rangé dans Important ("));

  press("Ranger dans Important");
  EXPECT_EQ(choice(), (Choice{.bucket = Bucket::answer, .folder_id = store::list_folders(store).at(0).id}));

  // Gone from the inbox, by another program or with its account, the mail takes no choice.
  store.execute("DELETE FROM user_choices");
  store.execute("DELETE FROM messages");
  press("Ranger dans Important");
  EXPECT_EQ(notifications(*this).back(),
            "Plivet: Le mail n'a pas été rangé dans Important (mail introuvable : il a peut-être déjà été "
            "déplacé).");
  EXPECT_EQ(store.query<int>("SELECT count(*) FROM user_choices").at(0), 0);
}

TEST_F(MailCheck, FilingIsOfferedOnlyWithAnImportantFolder) {
  store::set_setting(store, store::keys::important_folder, std::string("gone"));
  announce_one();
  const std::string important = store::create_folder(store, "IMPORTANT", std::nullopt).id;
  const uint32_t uid = announce_one();
  EXPECT_THAT(mapped(notifier.shown(), [](const auto& shown) { return shown.buttons.size(); }),
              ElementsAre(2, 3));

  // Removed while its notification still offers it.
  store::delete_folder(store, important);
  press("Ranger dans Important");
  EXPECT_EQ(notifications(*this).back(),
            "Plivet: Le mail n'a pas été rangé dans Important (la catégorie Important n'existe plus).");
  EXPECT_EQ(store::load_stored_mail(store, alice, std::nullopt, uid).choice, Choice{});
}

}  // namespace
}  // namespace plivet::test
