#include "app/mirror/folders.hpp"

#include "app/mirror/folder_copy.hpp"
#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"
#include "app/store/listing.hpp"
#include "app/store/marks.hpp"
#include "app/store/reminders.hpp"
#include "app/store/reply_drafts.hpp"
#include "app/store/scheduled_sends.hpp"
#include "app/store/settings.hpp"
#include "app/store/triage.hpp"
#include "base/lists.hpp"
#include "core/scheduled_item.hpp"
#include "mail/imap/connect.hpp"
#include "mail/imap/operations.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

using ::testing::AnyOf;
using ::testing::Pair;

struct Mirror : testing::Test, MailApp {
  std::size_t follow(std::string_view folder, uint32_t limit) {
    std::size_t new_mails = sync::sync_folder(services, server.session(), alice, folder, limit);
    server.session().unselect();
    return new_mails;
  }
  UidSet stored(std::string_view folder) { return store::local_uids(store, alice, folder); }
};

TEST_F(Mirror, FollowsTheWindowAndLeavesOlderMailAlone) {
  for (int count = 0; count < 5; ++count) server.deliver({.body = std::string(20'000, 'x')}, "Junk");
  EXPECT_EQ(follow("Junk", 10), 5);
  EXPECT_EQ(store::find_mail_row(store, alice, "Junk", 5)->email.id, "5");
  EXPECT_LE(store::find_mail_row(store, alice, "Junk", 5)->email.body_text.size(), 16'384);
  EXPECT_THAT(server.uids("Junk", "SEEN"), IsEmpty());

  imap::move_messages(server.session(), "Junk", {1, 4}, "Trash");
  imap::mark_in_folder(server.session(), "Junk", {2, 3}, imap::Mark::seen, true);
  EXPECT_EQ(follow("Junk", 2), 0);
  EXPECT_THAT(stored("Junk"), UnorderedElementsAre(1, 2, 3, 5));
  EXPECT_FALSE(store::find_mail_row(store, alice, "Junk", 2)->seen);
  EXPECT_TRUE(store::find_mail_row(store, alice, "Junk", 3)->seen);

  // A window that holds the whole folder shows that the older mail is gone too.
  follow("Junk", 3);
  EXPECT_THAT(stored("Junk"), UnorderedElementsAre(2, 3, 5));

  imap::move_messages(server.session(), "Junk", {2, 3, 5}, "Trash");
  follow("Junk", 2);
  EXPECT_THAT(stored("Junk"), IsEmpty());
  EXPECT_EQ(store::folder_state(store, alice, "Junk")->last_uid, 5);
}

TEST_F(Mirror, AMarkMadeWhileNewMailComesDownOutlastsTheFlagsReadBefore) {
  server.deliver({}, "Junk");
  server.deliver({}, "Junk", "\\Seen");
  follow("Junk", 10);
  server.deliver({}, "Junk");
  imap::mark_in_folder(server.session(), "Junk", {2}, imap::Mark::seen, false);

  auto user_reads_the_first = [&](uint32_t) {
    store::set_message_seen(store, alice, "Junk", 1, true);
    return false;
  };
  EXPECT_EQ(sync::sync_folder(services, server.session(), alice, "Junk", 10, user_reads_the_first), 1);
  EXPECT_TRUE(store::find_mail_row(store, alice, "Junk", 1)->seen) << "the user's mark";
  EXPECT_FALSE(store::find_mail_row(store, alice, "Junk", 2)->seen) << "the mark made elsewhere";
}

TEST_F(Mirror, KeepsSentMailWholeSeenAndForGood) {
  server.deliver({.body = std::string(17'000, 'x') + "\nCordialement"}, "Sent");
  ASSERT_EQ(sync::find_sent_folder(server.session()), "Sent");
  EXPECT_EQ(sync::sync_sent_folder(services, server.session(), alice, "Sent", 100), 1);

  imap::move_messages(server.session(), "Sent", {1}, "Trash");
  EXPECT_EQ(sync::sync_sent_folder(services, server.session(), alice, "Sent", 100), 0);
  MailRow sent = store::find_mail_row(store, alice, "Sent", 1).value();
  EXPECT_TRUE(sent.seen);
  EXPECT_THAT(sent.email.body_text, HasSubstr("Cordialement"));
  EXPECT_EQ(store::get_text_setting(store, store::keys::sent_folder(alice)), "Sent");
}

TEST_F(Mirror, StoresNoMailOfAnAccountRemovedDuringItsPassage) {
  server.deliver({}, "Junk");
  server.deliver({}, "Sent");
  // The session was opened with the account's credentials before it went.
  store::delete_account(store, alice);
  EXPECT_EQ(failure_of([&] { follow("Junk", 10); }), "compte introuvable");
  server.session().unselect();
  EXPECT_EQ(failure_of([&] { sync::sync_sent_folder(services, server.session(), alice, "Sent", 100); }),
            "compte introuvable");
  server.session().unselect();
  EXPECT_THAT(stored("Junk"), IsEmpty());
  EXPECT_THAT(stored("Sent"), IsEmpty());
}

TEST_F(Mirror, RenumberingLeavesNothingPointingAtAnotherMail) {
  server.deliver({.subject = "Un autre mail"});
  store::save_folder_state(store, alice, "INBOX", {.uid_validity = 1, .last_uid = 1});
  store_mail(store, "INBOX", 1, false, {.account_id = alice, .subject = "L'ancien"});
  store::save_triage(store, alice, 1, {}, std::nullopt, {});
  store::set_mail_choice(store, alice, 1, {.bucket = Bucket::spam});
  store::set_star(store, alice, std::nullopt, 1, true);
  store::mark_replied(store, alice, "INBOX", 1);
  store::save_reminder(store, {.account_id = alice, .uid = 1, .at = "2026-04-01T08:00"});
  store::count_ai_failures(store, alice, {1});
  store_mail(store, search_label("INBOX"), 2, true, {.account_id = alice});
  for (const char* job : {R"({"kind":"reply","folder":"INBOX","uid":1,"body":"Oui"})",
                          R"({"kind":"mail","body":"Lis","forward":["INBOX",1]})",
                          R"({"kind":"reply","folder":"Junk","uid":1,"body":"Non"})", "broken"}) {
    store.execute(R"(INSERT INTO scheduled_sends (account_id, send_at, job, recipients, subject, preview)
                     VALUES (?1, '', ?2, '', '', ''))",
                  alice, job);
  }

  EXPECT_EQ(follow("INBOX", 10), 1);

  MailRow row = store::find_mail_row(store, alice, "INBOX", 1).value();
  EXPECT_EQ(row.email.subject, "Un autre mail");
  EXPECT_FALSE(row.classification || row.forced_bucket || row.starred || row.replied);
  EXPECT_THAT(store::list_reminders(store), IsEmpty());
  EXPECT_THAT(store::load_ai_failures(store, alice), IsEmpty());
  EXPECT_FALSE(store::find_stored_mail(store, alice, "INBOX", 2));
  EXPECT_FALSE(store::folder_state(store, alice, "INBOX"));
  EXPECT_THAT(
      store.query<std::string>("SELECT job FROM scheduled_sends WHERE attempts = ?1 AND error NOT NULL",
                               most_send_attempts),
      ElementsAre(R"({"kind":"reply","folder":"INBOX","uid":0,"body":"Oui"})",
                  R"({"kind":"mail","body":"Lis","forward":["INBOX",0]})"));
}

// Under the new numbering, another mail has the UID that the user's mail had.
TEST_F(Mirror, RenumberingGivesWhatTheUserMadeBackToTheMailsTheServerStillHas) {
  server.deliver({.subject = "Un autre mail"});
  server.deliver({.subject = "Le mien", .message_id = "mien@client.example"});
  server.deliver({.subject = "Le double", .message_id = "double@client.example"});
  server.deliver({.subject = "Le double", .message_id = "double@client.example"});
  store::save_folder_state(store, alice, "INBOX", {.uid_validity = 1, .last_uid = 9});
  auto keep = [&](uint32_t uid, std::optional<std::string> message_id) {
    store_mail(store, "INBOX", uid, false, {.account_id = alice, .message_id = std::move(message_id)});
  };
  keep(1, "mien@client.example");
  store::save_triage(store, alice, 1, {}, std::nullopt, {});
  store::set_mail_choice(store, alice, 1, {.bucket = Bucket::spam});
  store::set_star(store, alice, std::nullopt, 1, true);
  store::mark_replied(store, alice, "INBOX", 1);
  store::save_reminder(store, {.account_id = alice, .uid = 1, .at = "2026-04-01T08:00"});
  reply_drafts::save(store, alice, 1, "Ma réponse", std::nullopt, std::nullopt);
  for (
      const char* job :
      {R"({"kind":"reply","folder":"INBOX","uid":1,"body":"Oui"})",
       R"({"kind":"mail","body":"Lis","forward":["INBOX",1]})",
       R"({"kind":"mail","body":"Suis","forward":["INBOX",1],"forwarded":{"message_id":"mien@client.example"}})",
       R"({"kind":"mail","body":"Cherche","forward":["INBOX",4],"forwarded":{"message_id":"parti@client.example"}})",
       R"({"kind":"mail","body":"Perds","forward":["INBOX",5],"forwarded":{"subject":""}})"}) {
    store.execute(R"(INSERT INTO scheduled_sends (account_id, send_at, job, recipients, subject, preview)
                     VALUES (?1, '', ?2, '', '', ''))",
                  alice, job);
  }
  keep(2, "double@client.example");
  reply_drafts::save(store, alice, 2, "Au premier", std::nullopt, std::nullopt);
  keep(3, "double@client.example");
  reply_drafts::save(store, alice, 3, "Au second", std::nullopt, std::nullopt);
  keep(4, "parti@client.example");
  reply_drafts::save(store, alice, 4, "Au disparu", std::nullopt, std::nullopt);
  keep(5, std::nullopt);
  reply_drafts::save(store, alice, 5, "Au sans identifiant", std::nullopt, std::nullopt);

  auto drafts = [&] {
    return mapped(reply_drafts::list(store),
                  [](const ReplyDraft& draft) { return std::pair(draft.uid, draft.body); });
  };
  // Cut off once the change is found, before any mail is read again.
  { sync::FolderCopy found(services, server.session(), alice, "INBOX"); }
  server.session().unselect();
  EXPECT_THAT(drafts(), IsEmpty());
  EXPECT_THAT(store::list_reminders(store), IsEmpty());

  EXPECT_EQ(follow("INBOX", 10), 4);
  MailRow other = store::find_mail_row(store, alice, "INBOX", 1).value();
  EXPECT_EQ(other.email.subject, "Un autre mail");
  EXPECT_FALSE(other.classification || other.forced_bucket || other.starred || other.replied);
  MailRow mine = store::find_mail_row(store, alice, "INBOX", 2).value();
  EXPECT_EQ(mine.email.subject, "Le mien");
  EXPECT_TRUE(mine.classification && mine.forced_bucket == Bucket::spam && mine.starred && mine.replied);
  EXPECT_THAT(store::list_reminders(store), ElementsAre(::testing::Field(&Reminder::uid, 2)));
  EXPECT_THAT(drafts(), UnorderedElementsAre(Pair(2, "Ma réponse"), Pair(AnyOf(3, 4), "Au premier"),
                                             Pair(AnyOf(3, 4), "Au second")));
  EXPECT_THAT(store.query<std::string>("SELECT job FROM scheduled_sends WHERE error IS NULL AND uid = 2"),
              ElementsAre(R"({"kind":"reply","folder":"INBOX","uid":2,"body":"Oui"})"));
  // The server would have to find those by a UID that it no longer knows; the others, by their Message-ID.
  auto forwards = [&](std::string_view given_up) {
    return store.query<std::string>(fmt::format(
        "SELECT json_extract(job, '$.body', '$.forward') FROM scheduled_sends WHERE error IS {} NULL "
        "AND job LIKE '%forward%'",
        given_up));
  };
  EXPECT_THAT(forwards("NOT"), UnorderedElementsAre(R"(["Lis",["INBOX",0]])", R"(["Perds",["INBOX",0]])"));
  EXPECT_THAT(forwards(""),
              UnorderedElementsAre(R"(["Suis",["INBOX",2]])", R"(["Cherche",["renuméroté:INBOX",4]])"));

  // What no mail has taken back goes with the next renumbering, and the rest comes back again.
  store::save_folder_state(store, alice, "INBOX", {.uid_validity = 1, .last_uid = 4});
  follow("INBOX", 10);
  EXPECT_THAT(drafts(), UnorderedElementsAre(Pair(2, "Ma réponse"), Pair(AnyOf(3, 4), "Au premier"),
                                             Pair(AnyOf(3, 4), "Au second")));
  EXPECT_EQ(store.query_one<int>("SELECT count(*) FROM reply_drafts"), 3);
  EXPECT_EQ(store.query_one<int>("SELECT count(*) FROM renumbered_mails"), 0);
  // A mail set aside again under UID 4 does not take along the forward that waits for the one gone.
  EXPECT_THAT(forwards(""),
              UnorderedElementsAre(R"(["Suis",["INBOX",2]])", R"(["Cherche",["renuméroté:INBOX",0]])"));
}

TEST(BrokenServer, NeitherAnUnaskedAnswerNorAnEmptyOnePrunesMail) {
  ImapPeer peer{
      R"(C: EXAMINE "INBOX")",
      "S: * 3 EXISTS",
      "S: OK",
      "C: FETCH 3:3 (UID FLAGS)",
      "S: * 1 FETCH (UID 10 FLAGS ())",
      "S: * 3 FETCH (UID 30 FLAGS ())",
      "S: OK",
      R"(C: EXAMINE "INBOX")",
      "S: * 3 EXISTS",
      "S: OK",
      "C: FETCH 3:3 (UID FLAGS)",
      "S: OK",
      // No count at all.
      R"(C: EXAMINE "INBOX")",
      "S: OK",
  };
  TestApp app;
  for (uint32_t uid : {10U, 20U, 30U}) store_mail(app.store, "INBOX", uid, false, {.account_id = alice});
  ImapSession session =
      imap::connect_with_timeout(peer.account(), Credentials::password("secret"), app.services.lifetime);

  for (int round = 0; round < 3; ++round) {
    sync::sync_folder(app.services, session, alice, "INBOX", 1);
    EXPECT_THAT(store::local_uids(app.store, alice, "INBOX"), SizeIs(3));
  }
}

// As an undo stores a mail that it has put back, while the folder is being read.
TEST(BrokenServer, AMailNumberedAfterTheFolderWasOpenedIsNotTakenForGone) {
  ImapPeer peer{
      R"(C: EXAMINE "Junk")",          "S: * 1 EXISTS", "S: * OK [UIDVALIDITY 7] .",
      "S: * OK [UIDNEXT 3] .",         "S: OK",         "C: FETCH 1:1 (UID FLAGS)",
      "S: * 1 FETCH (UID 2 FLAGS ())", "S: OK",
  };
  TestApp app;
  for (uint32_t uid : {1U, 2U, 3U}) store_mail(app.store, "Junk", uid, false, {.account_id = alice});
  ImapSession session =
      imap::connect_with_timeout(peer.account(), Credentials::password("secret"), app.services.lifetime);

  sync::sync_folder(app.services, session, alice, "Junk", 10);
  EXPECT_THAT(store::local_uids(app.store, alice, "Junk"), UnorderedElementsAre(2, 3));
}

TEST(BrokenServer, AnOpeningWithoutUidValidityKeepsTheOneKnown) {
  ImapPeer peer{
      R"(C: EXAMINE "Junk")",
      "S: * 1 EXISTS",
      "S: OK",
      "C: FETCH 1:1 (UID FLAGS)",
      "S: * 1 FETCH (UID 5 FLAGS ())",
      "S: OK",
      R"(C: EXAMINE "Junk")",
      "S: * 1 EXISTS",
      "S: * OK [UIDVALIDITY 7] UIDs valid",
      "S: OK",
      "C: FETCH 1:1 (UID FLAGS)",
      "S: * 1 FETCH (UID 5 FLAGS ())",
      "S: OK",
  };
  TestApp app;
  store::save_folder_state(app.store, alice, "Junk", {.uid_validity = 7, .last_uid = 5});
  store_mail(app.store, "Junk", 5, false, {.account_id = alice, .subject = "Gardé"});
  ImapSession session =
      imap::connect_with_timeout(peer.account(), Credentials::password("secret"), app.services.lifetime);

  for (int round = 0; round < 2; ++round) {
    sync::sync_folder(app.services, session, alice, "Junk", 1);
    EXPECT_EQ(store::folder_state(app.store, alice, "Junk")->uid_validity, 7);
    EXPECT_EQ(store::find_mail_row(app.store, alice, "Junk", 5)->email.subject, "Gardé");
  }
}

TEST(SentFolder, IsFoundByOneListingWithoutCounts) {
  ImapPeer peer{
      R"(C: LIST "" *)",
      R"(S: * LIST () "/" INBOX)",
      R"(S: * LIST (\Sent) "/" "Envoy&AOk-s")",
      R"(S: * LIST () "/" Archive)",
      "S: OK",
      // Named like the Sent folder, a parent that cannot be opened holds none of its mail.
      R"(C: LIST "" *)",
      R"(S: * LIST (\Noselect \HasChildren) "/" Sent)",
      R"(S: * LIST (\HasNoChildren) "/" "Sent Items")",
      "S: OK",
  };
  TestApp app;
  ImapSession session =
      imap::connect_with_timeout(peer.account(), Credentials::password("secret"), app.services.lifetime);
  EXPECT_EQ(sync::find_sent_folder(session), "Envoy&AOk-s");
  EXPECT_EQ(sync::find_sent_folder(session), "Sent Items");
}

}  // namespace
}  // namespace plivet::test
