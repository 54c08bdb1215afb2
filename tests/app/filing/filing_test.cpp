#include "app/filing/filing.hpp"

#include <future>

#include "app/filing/bins.hpp"
#include "app/filing/hints.hpp"
#include "app/filing/undo.hpp"
#include "app/mailbox/listings.hpp"
#include "app/mailbox/moves.hpp"
#include "app/mailbox/search.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/mirror/folders.hpp"
#include "app/scheduled/scheduling.hpp"
#include "app/scheduled/worker.hpp"
#include "app/store/decisions.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/marks.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/reply_drafts.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"
#include "support/smtp_peer.hpp"

namespace plivet::test {
namespace {

using ::testing::Pair;

struct Filing : ::testing::Test, MailApp {
  void synchronise(std::string_view folder = inbox_folder) {
    sync::sync_folder(services, server.session(), alice, folder, 100);
    server.session().unselect();
    mailbox::fetch_server_folders(services, alice);
  }
  Uids stored(std::string_view folder) { return store::listed_uids(store, alice, folder, 100); }
  void choose_to_answer(uint32_t uid) {
    store::set_mail_choice(store, alice, uid, {.bucket = Bucket::answer});
  }
  // Two inbox mails that the user chose for, of Message-IDs "1@x" and "2@x".
  void deliver_two_chosen_mails() {
    server.deliver({.message_id = "1@x"});
    server.deliver({.message_id = "2@x"});
    synchronise();
    for (uint32_t uid : {1, 2}) choose_to_answer(uid);
  }
  // A mail that the user chose for, of Message-ID "1@x", moved to a folder whose copy is kept here.
  void file_a_chosen_mail_in_clients() {
    server.deliver({.message_id = "1@x"});
    synchronise();
    choose_to_answer(1);
    server.session().create("Clients");
    mailbox::move_messages_between_folders(services, alice, inbox_folder, {1}, "Clients");
    synchronise("Clients");
  }
  RemoteFolder cached(std::string_view path) {
    RemoteFolders all = store::load_remote_folders(store, alice);
    return *find_by(all, &RemoteFolder::path, path);
  }
};

TEST_F(Filing, MovesMailToANewFolderAndRemembersItsSenders) {
  server.deliver({.from = "Paul@Client.example"});
  server.deliver({.from = "lea@gmail.com"});
  server.deliver({.from = "other@else.example"});
  synchronise();

  auto target = filing::file_messages(services, alice, {1, 2}, std::nullopt, " Reçus ");
  EXPECT_EQ(json::write(target), R"({"name":"Reçus","path":"Re&AOc-us"})");
  EXPECT_THAT(server.uids(target.path), SizeIs(2));
  EXPECT_THAT(stored("INBOX"), ElementsAre(3));
  EXPECT_THAT(filing::load_hints(store, alice).by_sender,
              ElementsAre(Pair("@client.example", target.path), Pair("lea@gmail.com", target.path)));

  // One folder, whose name holds the server's delimiter.
  EXPECT_EQ(filing::file_messages(services, alice, {3}, std::nullopt, "2025/2026").path, "2025&IhU-2026");
}

TEST_F(Filing, ANewFolderTakesTheMailThoughTheInboxHoldsOneOfTheSameName) {
  server.deliver({.from = "paul@client.example"});
  server.session().create("INBOX/Zeta");
  synchronise();

  EXPECT_EQ(json::write(filing::file_messages(services, alice, {1}, std::nullopt, "Zeta")),
            R"({"name":"Zeta","path":"Zeta"})");
  EXPECT_THAT(server.uids("Zeta"), SizeIs(1));
  EXPECT_THAT(server.uids("INBOX/Zeta"), IsEmpty());
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, ElementsAre(Pair("@client.example", "Zeta")));
}

// Nor is any of them offered as where the sender's next mail goes.
TEST_F(Filing, MailDroppedOnTheBinsOrTheUsersOwnFoldersTeachesNoHint) {
  for (const char* folder : {"Trash", "Junk", "Sent", "Drafts"}) {
    server.deliver({.from = "paul@client.example"});
    synchronise();
    const uint32_t uid = stored("INBOX").at(0);
    EXPECT_EQ(filing::file_messages(services, alice, {uid}, folder, std::nullopt).path, folder);
    EXPECT_THAT(server.uids(folder), SizeIs(1));
  }
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, IsEmpty());

  server.deliver({.from = "paul@client.example"});
  synchronise();
  filing::file_messages(services, alice, stored("INBOX"), "Archiv&AOk-", std::nullopt);
  EXPECT_THAT(filing::load_hints(store, alice).by_sender,
              ElementsAre(Pair("@client.example", "Archiv&AOk-")));
}

TEST_F(Filing, ARefusalMovesNothingAndTeachesNothing) {
  server.deliver({});
  server.session().create("Gone");
  server.session().create("Kept");
  synchronise();
  server.session().remove("Gone");
  auto filing_to = [&](std::optional<std::string> path) {
    return failure_of([&] { filing::file_messages(services, alice, {1}, path, std::nullopt); });
  };

  EXPECT_EQ(filing_to(std::nullopt), "aucun dossier choisi");
  EXPECT_EQ(filing_to("gone"), "dossier introuvable : relis les dossiers");
  EXPECT_EQ(filing_to("INBOX"), "le dossier de départ et celui d'arrivée sont les mêmes");
  EXPECT_THAT(filing_to("Gone"), StartsWith("erreur IMAP : "));
  EXPECT_EQ(failure_of([&] { filing::file_messages(services, alice, {7}, "Kept", std::nullopt); }),
            "ce mail n'est plus sur le serveur : il a peut-être été déplacé ailleurs");
  EXPECT_EQ(cached("Kept").total, 0U);
  EXPECT_EQ(failure_of([&] { filing::move_to_trash(services, alice, {1}, "Trash"); }),
            "ces mails sont déjà dans la corbeille");
  EXPECT_EQ(failure_of([&] {
              filing::move_to_trash(services, alice, {7, 8}, inbox_folder);
            }),
            "mails introuvables : ils ont peut-être déjà été déplacés");
  EXPECT_EQ(cached("Trash").total, 0U);
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(1));
  EXPECT_THAT(stored("INBOX"), ElementsAre(1));
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, IsEmpty());
}

// Only the mail that moved teaches where its sender's mail goes.
TEST_F(Filing, AMoveTakesOutOfTheListTheMailAnotherProgramMovedAway) {
  for (const char* from : {"paul@client.example", "lea@gmail.com", "max@gmail.com"})
    server.deliver({.from = from});
  server.session().create("Kept");
  synchronise();
  imap::move_messages(server.session(), inbox_folder, {2, 3}, "Kept");

  filing::file_messages(services, alice, {1, 2}, "Kept", std::nullopt);
  EXPECT_THAT(stored("INBOX"), ElementsAre(3));
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, ElementsAre(Pair("@client.example", "Kept")));
  EXPECT_EQ(failure_of([&] { filing::file_messages(services, alice, {3}, "Kept", std::nullopt); }),
            "ce mail n'est plus sur le serveur : il a peut-être été déplacé ailleurs");
  EXPECT_THAT(stored("INBOX"), IsEmpty());
  EXPECT_THAT(server.uids("Kept"), SizeIs(3));
}

TEST_F(Filing, UndoBringsBackAllThatWasKnownOfAMail) {
  server.deliver({.message_id = "1@x"});
  synchronise();
  const std::pair<const char*, const char*> known[] = {
      {"triage (account_id, folder, uid, classification, signals, summary)", "'{}', '[]', 'Résumé'"},
      {"user_choices (account_id, folder, uid, bucket)", "'answer'"},
      {"reply_drafts (account_id, folder, uid, body)", "'Merci'"},
      {"reminders (account_id, folder, uid, at)", "'2026-03-11T09:00'"},
      {"stars (account_id, folder, uid)", ""},
  };
  for (auto [table, values] : known) {
    store.execute(
        fmt::format("INSERT INTO {} VALUES (?1, 'INBOX', 1{}{})", table, *values ? ", " : "", values), alice);
  }

  auto trash = filing::trash_messages(services, alice, {1}, std::nullopt);
  EXPECT_THAT(stored("INBOX"), IsEmpty());
  EXPECT_EQ(filing::undo_move(services, alice, trash.path, {{"<1@x>", 1}}, std::nullopt), 1U);

  MailRow back = store::find_mail_row(store, alice, "INBOX", 2).value();
  EXPECT_EQ(back.summary, "Résumé");
  EXPECT_EQ(back.choice.bucket, Bucket::answer);
  EXPECT_TRUE(back.starred);
  EXPECT_THAT(store.query<int>("SELECT uid FROM reply_drafts UNION ALL SELECT uid FROM reminders"),
              ElementsAre(2, 2));
  EXPECT_THAT(server.uids("INBOX", "UNSEEN"), ElementsAre(2));
  EXPECT_EQ(cached("INBOX").unseen, 1U);
  EXPECT_EQ(cached("Trash").total, 0U);
  EXPECT_THAT(store.query<int>("SELECT count(*) FROM binned_mails"), ElementsAre(0));
}

// A draft is resumed from what is stored, and a passage never fetches again the sent mail that it has.
TEST_F(Filing, AnUndoGivesTheSendersBackTheHintsThatTheFilingReplaced) {
  server.deliver({.from = "paul@client.example", .message_id = "1@x"});
  server.deliver({.from = "lea@gmail.com", .message_id = "2@x"});
  server.session().create("Clients");
  synchronise();
  store::set_setting(store, store::keys::folder_hints(alice),
                     filing::Hints{.by_sender = {{"@client.example", "Old"}}});

  filing::file_messages(services, alice, {1, 2}, "Clients", std::nullopt);
  filing::undo_move(services, alice, "Clients", {{"1@x", 1}, {"2@x", 2}}, std::nullopt);
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, ElementsAre(Pair("@client.example", "Old")));
}

// However the user takes filings back, a sender's hint is the folder of the latest filing that stands.
TEST_F(Filing, FilingsUndoneInAnyOrderLeaveTheHintOfTheOneThatStands) {
  for (const char* id : {"1@x", "2@x"}) server.deliver({.from = "paul@client.example", .message_id = id});
  for (const char* folder : {"Older", "Newer"}) server.session().create(folder);
  synchronise();
  filing::file_messages(services, alice, {1}, "Older", std::nullopt);
  filing::file_messages(services, alice, {2}, "Newer", std::nullopt);

  filing::undo_move(services, alice, "Older", {{"1@x", 1}}, std::nullopt);
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, ElementsAre(Pair("@client.example", "Newer")));
  filing::undo_move(services, alice, "Newer", {{"2@x", 2}}, std::nullopt);
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, IsEmpty());
}

// Such as a mail that a category's choice filed in that folder, or one restored from the spam folder.
TEST_F(Filing, TakingBackMailThatNoFilingMovedLeavesTheSendersHint) {
  for (const char* id : {"1@x", "2@x"}) server.deliver({.from = "paul@client.example", .message_id = id});
  server.session().create("Clients");
  synchronise();
  filing::file_messages(services, alice, {1}, "Clients", std::nullopt);
  mailbox::move_messages_between_folders(services, alice, inbox_folder, {2}, "Clients");

  filing::undo_move(services, alice, "Clients", {{"2@x", 2}}, std::nullopt);
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, ElementsAre(Pair("@client.example", "Clients")));
  filing::undo_move(services, alice, "Clients", {{"1@x", 1}}, std::nullopt);
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, IsEmpty());
}

TEST_F(Filing, ADraftOrASentMailThatAnUndoBringsBackIsStoredWhole) {
  std::string body;
  for (int line = 0; line < 2000; ++line) body += "Une longue lettre.\r\n";
  mailbox::fetch_server_folders(services, alice);
  for (const std::string folder : {"Drafts", "Sent"}) {
    SCOPED_TRACE(folder);
    server.deliver({.body = body + "Fin", .message_id = folder + "@x"}, folder);
    mailbox::open_server_folder(services, alice, folder, 50);

    auto trash = filing::trash_messages(services, alice, {1}, folder);
    filing::undo_move(services, alice, trash.path, {{folder + "@x", 1}}, folder);
    EXPECT_TRUE(store::find_mail_row(store, alice, folder, 2).value().email.body_text.ends_with("Fin"));
  }
}

// Another process, or a backup tool, holds the database's write lock while the server moves the mail.
struct LockedStore : Filing {
  Store other{store.file(), clock};

  // Lets go of the lock once the action has done its part on the server and waits for the store.
  template <class Action>
  auto once_the_server_is_done(Action action) {
    other.run_script("BEGIN IMMEDIATE");
    auto outcome = std::async(std::launch::async, action);
    clock.await_timer(Store::follow_up_pause);
    other.run_script("COMMIT");
    clock.advance(Store::follow_up_pause);
    return outcome.get();
  }
};

TEST_F(LockedStore, TrashFilingAndEmptyingAreKeptOnceTheLockIsGone) {
  deliver_two_chosen_mails();
  server.deliver({.from = "paul@client.example", .message_id = "3@x"});
  server.session().create("Clients");
  synchronise();

  EXPECT_EQ(once_the_server_is_done([&] { return filing::trash_messages(services, alice, {1}, {}); }).path,
            "Trash");
  EXPECT_EQ(once_the_server_is_done([&] {
              return filing::file_messages(services, alice, {3}, "Clients", {});
            }).path,
            "Clients");
  EXPECT_THAT(stored("INBOX"), ElementsAre(2));
  EXPECT_EQ(cached("Trash").total, 1U);
  EXPECT_EQ(cached("Clients").total, 1U);
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, ElementsAre(Pair("@client.example", "Clients")));
  // The bin's note brings the user's choice back with the mail.
  synchronise("Trash");
  filing::restore_to_inbox(services, alice, "trash", {1});
  EXPECT_EQ(store::find_mail_row(store, alice, inbox_folder, 4).value().choice.bucket, Bucket::answer);

  filing::trash_messages(services, alice, {4}, {});
  synchronise("Trash");
  clock.advance(1s);
  EXPECT_EQ(once_the_server_is_done([&] { return filing::empty_bin(services, alice, "trash", 2, {}); }), 1U);
  EXPECT_THAT(server.uids("Trash"), IsEmpty());
  EXPECT_THAT(stored("Trash"), IsEmpty());
  EXPECT_THAT(store.query<std::string>("SELECT bin FROM binned_mails"), ElementsAre("Clients"));
}

TEST_F(LockedStore, AMoveTheStoreCannotFollowIsStillReportedAndCanBeUndone) {
  deliver_two_chosen_mails();
  other.run_script("BEGIN IMMEDIATE");
  auto trash =
      std::async(std::launch::async, [&] { return filing::trash_messages(services, alice, {1}, {}); });
  clock.await_timer(Store::follow_up_pause);
  clock.advance(Store::follow_up_patience);
  EXPECT_EQ(trash.get().path, "Trash");
  other.run_script("COMMIT");
  EXPECT_THAT(server.uids("Trash"), SizeIs(1));

  filing::undo_move(services, alice, "Trash", {{"1@x", 1}}, std::nullopt);
  // The row that the store kept of the mail before the move is not listed beside the mail come back.
  EXPECT_THAT(stored("INBOX"), ElementsAre(3, 2));
  synchronise();
  EXPECT_THAT(stored("INBOX"), ElementsAre(3, 2));
  EXPECT_EQ(store::find_mail_row(store, alice, inbox_folder, 3).value().choice.bucket, Bucket::answer);
}

TEST_F(Filing, AnUndoTakesTheMailOutOfTheStoredCopyOfItsFolder) {
  file_a_chosen_mail_in_clients();
  ASSERT_THAT(stored("Clients"), ElementsAre(1));

  filing::undo_move(services, alice, "Clients", {{"1@x", 1}}, std::nullopt);
  EXPECT_THAT(stored("Clients"), IsEmpty());
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 2).value().choice.bucket, Bucket::answer);
}

TEST_F(Filing, AnUndoFinishedAtTheNextStartAlsoTakesTheMailOutOfItsFolder) {
  file_a_chosen_mail_in_clients();

  store.run_script("CREATE TRIGGER cut BEFORE INSERT ON messages BEGIN SELECT raise(FAIL, 'killed'); END");
  EXPECT_EQ(filing::undo_move(services, alice, "Clients", {{"1@x", 1}}, std::nullopt), 1U);
  store.run_script("DROP TRIGGER cut");
  ASSERT_THAT(stored("Clients"), ElementsAre(1));

  filing::finish_interrupted_undos(services);
  EXPECT_THAT(stored("Clients"), IsEmpty());
  EXPECT_EQ(cached("Clients").total, 0U);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 2).value().choice.bucket, Bucket::answer);
}

// The folder is renamed while its mail is on its way back: the rename rewrites the note and the stored copy.
TEST_F(Filing, AnUndoFollowsItsFolderRenamedMeanwhileAndIsNotFinishedAgain) {
  file_a_chosen_mail_in_clients();
  store.run_script(fmt::format(R"(
      CREATE TRIGGER renamed AFTER INSERT ON settings WHEN NEW.key = '{}' BEGIN
        UPDATE settings SET value = json_set(value, '$[0].folder', 'Work') WHERE key = NEW.key;
        UPDATE messages SET folder = 'Work' WHERE folder = 'Clients';
      END)",
                               store::keys::undo_pending(alice)));

  EXPECT_EQ(filing::undo_move(services, alice, "Clients", {{"1@x", 1}}, std::nullopt), 1U);
  store.run_script("DROP TRIGGER renamed");
  server.session().rename("Clients", "Work");
  mailbox::fetch_server_folders(services, alice);
  EXPECT_THAT(stored("Work"), IsEmpty());
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), "[]");

  filing::finish_interrupted_undos(services);
  EXPECT_EQ(cached("INBOX").total, 1U);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 2).value().choice.bucket, Bucket::answer);
}

TEST_F(Filing, AScheduledReplyAndForwardFollowTheirMailBack) {
  server.deliver({.from = bob, .subject = "Devis", .message_id = "1@x"});
  synchronise();
  scheduled::schedule_reply(services, alice, 1, "Oui", {}, {}, false, {}, {}, false, "2026-03-11T08:00", {},
                            {});
  scheduled::schedule_mail(
      services, {.account_id = alice, .to = bob, .subject = "Tr: Devis", .forward = {{"INBOX", 1}}},
      "2026-03-11T08:00");
  auto trash = filing::trash_messages(services, alice, {1}, std::nullopt);
  filing::undo_move(services, alice, trash.path, {{"1@x", 1}}, std::nullopt);

  EXPECT_THAT(store.query<std::optional<int>>("SELECT uid FROM scheduled_sends ORDER BY id"),
              ElementsAre(2, std::nullopt));
  for (int64_t id : {1, 2}) {
    auto sent = std::async(std::launch::async, [&] { scheduled::send_scheduled_now(services, id); });
    pass_sent_copy_waits(clock);
    sent.get();
  }
  auto received = mapped(server.mails("INBOX", bob), &FetchedMail::raw);
  EXPECT_THAT(received, ElementsAre(HasSubstr("In-Reply-To: <1@x>"), HasSubstr("Un petit mot.")));
}

TEST_F(Filing, AnUndoCutAfterTheMoveIsFinishedAtTheNextStart) {
  server.deliver({.message_id = "1@x"});
  server.deliver({.message_id = "2@x"});
  synchronise();
  choose_to_answer(1);
  auto trash = filing::trash_messages(services, alice, {1, 2}, std::nullopt);

  // The server takes the mail back, then the process stops before it writes anything of its own.
  store.run_script("CREATE TRIGGER cut BEFORE INSERT ON messages BEGIN SELECT raise(FAIL, 'killed'); END");
  EXPECT_EQ(filing::undo_move(services, alice, trash.path, {{"1@x", 1}}, std::nullopt), 1U);
  // This one never leaves the bin.
  EXPECT_THAT(failure_of([&] {
                filing::undo_move(services, alice, trash.path, {{"2@x", 2}}, "Gone");
              }),
              StartsWith("erreur IMAP : "));
  store.run_script("DROP TRIGGER cut");
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(3));

  filing::finish_interrupted_undos(services);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
  EXPECT_THAT(server.uids(trash.path), SizeIs(1));
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), "[]");
}

// The server refuses the move, as it does one of mail that another undo has just taken back.
TEST_F(Filing, AnUndoThatTheServerRefusesLeavesNoNoteBehind) {
  server.deliver({.message_id = "1@x"});
  synchronise();
  auto trash = filing::trash_messages(services, alice, {1}, std::nullopt);
  EXPECT_THAT(failure_of([&] {
                filing::undo_move(services, alice, trash.path, {{"1@x", 1}}, "Gone");
              }),
              StartsWith("erreur IMAP : "));
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), "[]");
  EXPECT_THAT(server.uids(trash.path), SizeIs(1));
}

// The account was removed, then added again: what its undo would have finished is of its mail as it was.
TEST_F(Filing, AnUndoCutShortIsNotFinishedForTheAccountAddedAgain) {
  server.deliver({.message_id = "1@x"});
  synchronise();
  auto trash = filing::trash_messages(services, alice, {1}, std::nullopt);
  store.run_script("CREATE TRIGGER cut BEFORE INSERT ON messages BEGIN SELECT raise(FAIL, 'killed'); END");
  EXPECT_EQ(filing::undo_move(services, alice, trash.path, {{"1@x", 1}}, std::nullopt), 1U);
  store.run_script("DROP TRIGGER cut");

  store::delete_account(store, alice);
  store_account(*this, server.account());
  synchronise();
  ASSERT_EQ(cached("INBOX").total, 1U);

  filing::finish_interrupted_undos(services);
  EXPECT_EQ(cached("INBOX").total, 1U);
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), std::nullopt);
}

TEST_F(Filing, AnUndoOfAnAccountRemovedAsItBeginsMovesNothingAndLeavesNoNote) {
  server.deliver({.message_id = "1@x"});
  synchronise();
  auto trash = filing::trash_messages(services, alice, {1}, std::nullopt);

  keyring.before_read = [&] { store::delete_account(store, alice); };
  EXPECT_EQ(failure_of([&] {
              filing::undo_move(services, alice, trash.path, {{"1@x", 1}}, std::nullopt);
            }),
            "compte introuvable");
  keyring.before_read = nullptr;
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), std::nullopt);
  EXPECT_THAT(server.uids(trash.path), SizeIs(1));
}

TEST_F(Filing, AnUndoCutBetweenTwoBatchesKeepsTheChoicesOfThoseThatCameBack) {
  deliver_two_chosen_mails();
  auto trash = filing::trash_messages(services, alice, {1, 2}, std::nullopt);

  // The first batch came back, then the process stopped.
  const filing::PendingUndo undo{trash.path, "INBOX", 2, {{"1@x", 1}, {"2@x", 2}}};
  store::set_setting(store, store::keys::undo_pending(alice), std::vector{undo});
  imap::move_messages(server.session(), trash.path, {1}, "INBOX");

  filing::finish_interrupted_undos(services);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
  EXPECT_THAT(server.uids(trash.path), SizeIs(1));
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), "[]");
}

// The note names the UIDs of a numbering that the folder has left since; the mail never left it.
TEST_F(Filing, AnUndoFinishedAfterItsFolderWasRenumberedCountsTheMailThatStayedAsStaying) {
  server.session().create("Clients");
  server.deliver({.message_id = "1@x"}, "Clients");
  mailbox::fetch_server_folders(services, alice);
  const filing::PendingUndo undo{.folder = "Clients",
                                 .target = "INBOX",
                                 .found = 1,
                                 .mails = {{"1@x", 1}},
                                 .uids = {5},
                                 .folder_uid_validity = 1};
  store::set_setting(store, store::keys::undo_pending(alice), std::vector{undo});

  filing::finish_interrupted_undos(services);
  EXPECT_THAT(server.uids("Clients"), ElementsAre(1));
  EXPECT_EQ(cached("Clients").total, 1U);
  EXPECT_EQ(cached("INBOX").total, 0U);
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), "[]");
}

TEST_F(Filing, UndoTakesOnlyTheMailWhoseIdIsEqual) {
  server.deliver({.message_id = "11@x"}, "Trash");
  server.deliver({.message_id = "1@x"}, "Trash");
  auto undo = [&](std::string id) {
    return filing::undo_move(services, alice, "Trash", {{id, 7}}, std::nullopt);
  };

  EXPECT_EQ(failure_of([&] { undo("<@>"); }), "mails introuvables : ils ont peut-être déjà été déplacés");
  EXPECT_EQ(undo("1@x"), 1U);
  EXPECT_THAT(server.uids("Trash"), ElementsAre(1));
}

// Quotes and backslashes are allowed in a Message-ID, and searched for as they are.
TEST_F(Filing, UndoFindsTheMailWhoseIdHoldsQuotesOrBackslashes) {
  server.deliver({.message_id = R"("ab"@x)"}, "Trash");
  server.deliver({.message_id = R"(c\d@x)"}, "Trash");

  EXPECT_EQ(filing::undo_move(services, alice, "Trash", {{R"("ab"@x)", 7}, {R"(c\d@x)", 8}}, std::nullopt),
            2U);
  EXPECT_THAT(server.uids("Trash"), IsEmpty());
}

TEST_F(Filing, AnUndoLeavesInTheFolderTheOlderCopiesOfTheMailThatWereThereBefore) {
  server.deliver({.message_id = "1@x"});
  synchronise();
  choose_to_answer(1);
  server.session().create("Clients");
  // Filed there earlier, as a mailing list's copy of a mail may be.
  server.deliver({.subject = "Ancienne copie", .message_id = "1@x"}, "Clients");
  mailbox::move_messages_between_folders(services, alice, inbox_folder, {1}, "Clients");
  synchronise("Clients");

  EXPECT_EQ(filing::undo_move(services, alice, "Clients", {{"1@x", 1}}, std::nullopt), 1U);
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(2));
  EXPECT_THAT(mapped(server.mails("Clients"), [](const FetchedMail& mail) { return mail.raw; }),
              ElementsAre(HasSubstr("Ancienne copie")));
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 2).value().choice.bucket, Bucket::answer);
}

TEST_F(Filing, AUidOfZeroNamesNoMailAndKeepsNoneOfTheOthersFromMoving) {
  server.deliver({.from = "paul@client.example"});
  server.deliver({});
  synchronise();

  EXPECT_EQ(filing::file_messages(services, alice, {0, 1}, std::nullopt, "Clients").path, "Clients");
  EXPECT_THAT(server.uids("Clients"), SizeIs(1));
  EXPECT_THAT(filing::load_hints(store, alice).by_sender, ElementsAre(Pair("@client.example", "Clients")));
  EXPECT_EQ(filing::trash_messages(services, alice, {2, 0}, std::nullopt).path, "Trash");
  EXPECT_THAT(server.uids("INBOX"), IsEmpty());
  EXPECT_EQ(failure_of([&] { filing::trash_messages(services, alice, {0}, std::nullopt); }),
            "ce mail n'est plus sur le serveur : il a peut-être été déplacé ailleurs");
  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {0, 1}), 1U);
}

TEST_F(Filing, AMailAskedForTwiceMovesAndCountsOnce) {
  server.deliver({});
  server.deliver({});
  synchronise();

  filing::trash_messages(services, alice, {1, 1}, std::nullopt);
  EXPECT_EQ(cached("INBOX").total, 1U);
  EXPECT_EQ(cached("Trash").total, 1U);
  EXPECT_EQ(mailbox::move_messages_between_folders(services, alice, "Trash", {1, 1}, "Junk"), 1U);
  EXPECT_EQ(cached("Junk").total, 1U);
  EXPECT_EQ(cached("Trash").total, 0U);
}

TEST_F(Filing, EmptyingSparesWhatArrivedAfterTheCount) {
  server.deliver({}, "Junk");
  server.deliver({}, "Junk");
  auto status = filing::bin_status(services, alice, "junk");
  EXPECT_EQ(json::write(status), fmt::format(R"({{"path":"Junk","count":2,"max_uid":2,"uid_validity":{}}})",
                                             server.session().examine("Junk").uid_validity));
  server.deliver({}, "Junk");
  synchronise("Junk");

  EXPECT_EQ(failure_of([&] { filing::empty_bin(services, alice, "inbox", 9, {}); }),
            "seuls la corbeille et le spam peuvent être vidés");
  EXPECT_EQ(filing::empty_bin(services, alice, "junk", status.max_uid, status.uid_validity), 2U);
  EXPECT_THAT(server.uids("Junk"), ElementsAre(3));
  EXPECT_THAT(stored("Junk"), ElementsAre(3));
  EXPECT_EQ(cached("Junk").total, 1U);

  EXPECT_EQ(filing::restore_to_inbox(services, alice, "junk", {3}), 1U);
  EXPECT_THAT(server.uids("INBOX"), SizeIs(1));
  EXPECT_THAT(stored("Junk"), IsEmpty());
}

TEST_F(Filing, MailRestoredFromABinGetsBackAllThatWasKnownOfIt) {
  deliver_two_chosen_mails();
  // Never in the inbox, though it shares a Message-ID with a mail there.
  server.deliver({.message_id = "2@x"}, "Junk");
  store.execute("INSERT INTO reminders (account_id, folder, uid, at) VALUES (?1, 'INBOX', 1, '2026-03-11')",
                alice);
  filing::trash_messages(services, alice, {1}, std::nullopt);
  mailbox::move_messages_between_folders(services, alice, inbox_folder, {2}, "Junk");
  // As the page reads them: one bin listed, the other searched.
  mailbox::open_server_folder(services, alice, "Trash", 50);
  mailbox::search_server_messages(services, alice, "Junk", "bonjour", 50);

  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {1}), 1U);
  EXPECT_EQ(filing::restore_to_inbox(services, alice, "junk", {2}), 1U);
  EXPECT_EQ(filing::restore_to_inbox(services, alice, "junk", {1}), 1U);

  EXPECT_THAT(server.uids("INBOX"), ElementsAre(3, 4, 5));
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
  EXPECT_THAT(store.query<int>("SELECT uid FROM reminders"), ElementsAre(3));
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 4).value().choice.bucket, Bucket::answer);
  EXPECT_THAT(store.query<int>("SELECT uid FROM user_choices ORDER BY uid"), ElementsAre(3, 4));
  EXPECT_THAT(stored("Trash"), IsEmpty());
  EXPECT_THAT(store.query<int>("SELECT count(*) FROM binned_mails"), ElementsAre(0));
}

TEST_F(Filing, RestoringMailThatHasLeftTheBinSaysSo) {
  deliver_two_chosen_mails();
  filing::trash_messages(services, alice, {1, 2}, std::nullopt);
  server.deliver({}, "Trash");
  mailbox::open_server_folder(services, alice, "Trash", 50);
  // Another mail program takes them all out of the bin.
  imap::move_messages(server.session(), "Trash", {1, 2, 3}, archive_folder);
  auto restoring = [&](const Uids& uids) {
    return failure_of([&] { filing::restore_to_inbox(services, alice, "trash", uids); });
  };

  EXPECT_EQ(restoring({3}), "ce mail n'est plus sur le serveur : il a peut-être été déplacé ailleurs");
  EXPECT_EQ(restoring({1, 2}), "mails introuvables : ils ont peut-être déjà été déplacés");
  EXPECT_THAT(server.uids("INBOX"), IsEmpty());
  EXPECT_THAT(stored("Trash"), IsEmpty());
}

TEST_F(Filing, TwoCopiesOfAMailRestoredTogetherEachGetBackTheirOwn) {
  server.deliver({.message_id = "1@x"});
  server.deliver({.message_id = "1@x"});
  synchronise();
  choose_to_answer(1);
  store::set_mail_choice(store, alice, 2, {.bucket = Bucket::check});
  filing::trash_messages(services, alice, {1, 2}, std::nullopt);
  mailbox::open_server_folder(services, alice, "Trash", 50);

  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {1, 2}), 2U);
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(3, 4));
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 4).value().choice.bucket, Bucket::check);
  EXPECT_THAT(store.query<int>("SELECT uid FROM user_choices ORDER BY uid"), ElementsAre(3, 4));
}

TEST_F(Filing, AMailRestoredAloneGetsBackItsOwnThoughALaterCopyIsInTheBin) {
  deliver_two_chosen_mails();
  filing::trash_messages(services, alice, {1}, std::nullopt);
  // Its copy from another folder, such as Sent for a mail to oneself, binned after it.
  server.deliver({.message_id = "1@x"}, "Trash");
  mailbox::open_server_folder(services, alice, "Trash", 50);

  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {1}), 1U);
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(2, 3));
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
  EXPECT_THAT(store.query<int>("SELECT uid FROM user_choices ORDER BY uid"), ElementsAre(2, 3));
}

TEST_F(Filing, MailInABinWhileTheInboxIsRenumberedKeepsWhatWasKnownOfIt) {
  deliver_two_chosen_mails();
  store.execute("INSERT INTO reminders (account_id, folder, uid, at) VALUES (?1, 'INBOX', 1, '2026-03-11')",
                alice);
  filing::trash_messages(services, alice, {1}, std::nullopt);
  store::save_folder_state(store, alice, "INBOX", {.uid_validity = 1, .last_uid = 2});
  synchronise();
  ASSERT_THAT(store.query<int>("SELECT count(*) FROM binned_mails"), ElementsAre(0));

  mailbox::open_server_folder(services, alice, "Trash", 50);
  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {1}), 1U);
  synchronise();
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(2, 3));
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
  EXPECT_THAT(store.query<int>("SELECT uid FROM reminders"), ElementsAre(3));
  EXPECT_THAT(store.query<int>("SELECT uid FROM user_choices ORDER BY uid"), ElementsAre(2, 3));
}

TEST_F(Filing, ARestoreFromABinRenumberedSinceItWasListedMovesNothingAndLeavesNoNote) {
  deliver_two_chosen_mails();
  filing::trash_messages(services, alice, {1}, std::nullopt);
  synchronise("Trash");
  const uint32_t numbering = server.session().examine("Trash").uid_validity;
  store::save_folder_state(store, alice, "Trash", {.uid_validity = numbering + 1, .last_uid = 1});

  EXPECT_THAT(failure_of([&] { filing::restore_to_inbox(services, alice, "trash", {1}); }),
              HasSubstr("le serveur a renuméroté ce dossier"));
  EXPECT_THAT(server.uids("Trash"), SizeIs(1));
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), "[]");

  store::save_folder_state(store, alice, "Trash", {.uid_validity = numbering, .last_uid = 1});
  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {1}), 1U);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
}

TEST_F(Filing, RestoringBinnedMailWithOtherSpamKeepsTheCountsInStep) {
  deliver_two_chosen_mails();
  server.deliver({.message_id = "3@x"}, "Junk");
  mailbox::move_messages_between_folders(services, alice, inbox_folder, {1}, "Junk");
  mailbox::open_server_folder(services, alice, "Junk", 50);
  mailbox::fetch_server_folders(services, alice);

  EXPECT_EQ(filing::restore_to_inbox(services, alice, "junk", {1, 2}), 2U);
  EXPECT_THAT(server.uids("INBOX", "UNSEEN"), ElementsAre(2, 3, 4));
  EXPECT_EQ(cached("INBOX").unseen, 3U);
  EXPECT_EQ(cached("Junk").total, 0U);
  EXPECT_THAT(store.query<int>("SELECT uid FROM user_choices ORDER BY uid"), ElementsAre(2, 4));
}

TEST_F(Filing, ARestoreCutAfterTheMoveIsFinishedAtTheNextStart) {
  server.deliver({.message_id = "1@x"}, "Trash");
  server.deliver({.message_id = "1@x"});
  synchronise();
  choose_to_answer(1);
  filing::trash_messages(services, alice, {1}, std::nullopt);
  synchronise("Trash");

  store.run_script("CREATE TRIGGER cut BEFORE INSERT ON messages BEGIN SELECT raise(FAIL, 'killed'); END");
  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {2}), 1U);
  store.run_script("DROP TRIGGER cut");

  // The other mail of that Message-ID is still in the bin, but it is not the one that left.
  filing::finish_interrupted_undos(services);
  EXPECT_THAT(server.uids("Trash"), ElementsAre(1));
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 2).value().choice.bucket, Bucket::answer);
  EXPECT_THAT(stored("Trash"), ElementsAre(1));
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), "[]");
}

// Under the new numbering, another mail has the UID that the restored one had in the inbox.
TEST_F(Filing, ARestoreFinishedAfterTheInboxWasRenumberedTakesNothingFromTheMailWithItsFormerUid) {
  server.deliver({.message_id = "autre@x"});
  server.deliver({.message_id = "1@x"}, "Trash");
  store::save_folder_state(store, alice, "INBOX", {.uid_validity = 1, .last_uid = 1});
  store_mail(store, "INBOX", 1, false, {.account_id = alice, .message_id = "1@x"});
  choose_to_answer(1);
  store::note_leaving_inbox(store, alice, {1}, "Trash");
  store::delete_message_row(store, alice, "INBOX", 1);
  synchronise("Trash");

  store.run_script("CREATE TRIGGER cut BEFORE INSERT ON messages BEGIN SELECT raise(FAIL, 'killed'); END");
  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {1}), 1U);
  store.run_script("DROP TRIGGER cut");
  synchronise();
  store::set_mail_choice(store, alice, 1, {.bucket = Bucket::check});

  filing::finish_interrupted_undos(services);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 1).value().choice.bucket, Bucket::check);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 2).value().choice.bucket, Bucket::answer);
  EXPECT_EQ(store::setting_json(store, store::keys::undo_pending(alice)), "[]");
}

// The undo that the window offered after the filing names the UID that the mail had before the inbox was
// renumbered, which another mail has now.
TEST_F(Filing, AnUndoAfterTheInboxWasRenumberedTakesNothingFromTheMailWithTheFormerUid) {
  server.deliver({.message_id = "autre@x"});
  server.session().create("Clients");
  server.deliver({.message_id = "1@x"}, "Clients");
  store::save_folder_state(store, alice, "INBOX", {.uid_validity = 1, .last_uid = 1});
  store_mail(store, "INBOX", 1, false, {.account_id = alice, .message_id = "1@x"});
  choose_to_answer(1);
  store::note_leaving_inbox(store, alice, {1}, "Clients");
  store::delete_message_row(store, alice, "INBOX", 1);
  synchronise();
  store::set_mail_choice(store, alice, 1, {.bucket = Bucket::check});

  EXPECT_EQ(filing::undo_move(services, alice, "Clients", {{"1@x", 1}}, std::nullopt), 1U);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 1).value().choice.bucket, Bucket::check);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 2).value().choice.bucket, Bucket::answer);
}

// The stored copy of the folder is still of the numbering before, in which the UID of the mail taken back was
// another's.
TEST_F(Filing, AnUndoFromAFolderRenumberedSinceItWasReadLeavesItsOtherMailsListed) {
  server.session().create("Clients");
  server.deliver({.message_id = "1@x"}, "Clients");
  server.deliver({.message_id = "autre@x"}, "Clients");
  store::save_folder_state(store, alice, "Clients", {.uid_validity = 1, .last_uid = 2});
  store_mail(store, "Clients", 1, false, {.account_id = alice, .message_id = "autre@x"});
  store_mail(store, "Clients", 2, false, {.account_id = alice, .message_id = "1@x"});

  EXPECT_EQ(filing::undo_move(services, alice, "Clients", {{"1@x", 1}}, std::nullopt), 1U);
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(1));
  EXPECT_THAT(stored("Clients"), Contains(1));
}

TEST_F(Filing, EmptyingABinThatTheServerRenumberedSinceTheCountDeletesNothing) {
  server.deliver({}, "Trash");
  server.deliver({}, "Trash");
  synchronise("Trash");
  const filing::BinStatus counted = filing::bin_status(services, alice, "trash");
  // Made anew, the bin numbers from 1 again: mail binned meanwhile takes a UID that the count covered.
  server.session().remove("Trash");
  server.session().create("Trash");
  server.deliver({}, "Trash");

  EXPECT_THAT(
      failure_of([&] { filing::empty_bin(services, alice, "trash", counted.max_uid, counted.uid_validity); }),
      HasSubstr(imap::renumbered_folder));
  EXPECT_THAT(server.uids("Trash"), ElementsAre(1));
  EXPECT_THAT(stored("Trash"), ElementsAre(2, 1));

  const filing::BinStatus recounted = filing::bin_status(services, alice, "trash");
  EXPECT_EQ(filing::empty_bin(services, alice, "trash", recounted.max_uid, recounted.uid_validity), 1U);
  EXPECT_THAT(server.uids("Trash"), IsEmpty());
}

TEST_F(Filing, EmptyingABinForgetsWhatWasKnownOfItsMailButNotOfMailThatStays) {
  deliver_two_chosen_mails();
  filing::trash_messages(services, alice, {1}, std::nullopt);
  auto status = filing::bin_status(services, alice, "trash");
  // Binned while the user was asked to confirm, so spared.
  filing::trash_messages(services, alice, {2}, std::nullopt);
  synchronise("Trash");
  clock.advance(1min);

  EXPECT_EQ(filing::empty_bin(services, alice, "trash", status.max_uid, status.uid_validity), 1U);
  EXPECT_THAT(store.query<int>("SELECT uid FROM user_choices"), ElementsAre(2));
  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {2}), 1U);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
}

// The reply that the user was writing, among what was known of the mail, waits for it under its inbox UID.
TEST_F(Filing, AReplyDraftFollowsItsMailBackToTheInboxWhateverBringsItBack) {
  deliver_two_chosen_mails();
  for (uint32_t uid : {1, 2}) reply_drafts::save(store, alice, uid, fmt::format("Réponse {}", uid), {}, {});
  server.session().create("Clients");
  mailbox::fetch_server_folders(services, alice);
  filing::file_messages(services, alice, {1}, "Clients", {});
  filing::trash_messages(services, alice, {2}, std::nullopt);
  auto drafts = [&] {
    return mapped(reply_drafts::list(store),
                  [](const ReplyDraft& draft) { return std::pair(draft.uid, draft.body); });
  };

  // Another mail program takes the first back.
  imap::move_messages(server.session(), "Clients", {1}, inbox_folder);
  synchronise();
  EXPECT_THAT(drafts(), UnorderedElementsAre(Pair(3, "Réponse 1"), Pair(2, "Réponse 2")));

  // An agent takes the second out of the bin into another folder: emptying the bin leaves it be, and it comes
  // back from there.
  synchronise("Trash");
  filing::move_between_folders(services, alice, "Trash", {1}, archive_folder);
  server.deliver({}, "Trash");
  const filing::BinStatus status = filing::bin_status(services, alice, "trash");
  clock.advance(1min);
  EXPECT_EQ(filing::empty_bin(services, alice, "trash", status.max_uid, status.uid_validity), 1U);
  synchronise(archive_folder);
  filing::move_between_folders(services, alice, archive_folder, {1}, inbox_folder);
  synchronise();
  EXPECT_THAT(drafts(), UnorderedElementsAre(Pair(3, "Réponse 1"), Pair(4, "Réponse 2")));
  EXPECT_THAT(store.query<int>("SELECT count(*) FROM binned_mails"), ElementsAre(0));
}

// Another mail program takes a binned mail back to the inbox before the inbox is read again.
TEST_F(Filing, EmptyingABinKeepsWhatWasKnownOfMailThatLeftItAnotherWay) {
  deliver_two_chosen_mails();
  reply_drafts::save(store, alice, 1, "Réponse", {}, {});
  filing::trash_messages(services, alice, {1, 2}, std::nullopt);
  imap::move_messages(server.session(), "Trash", {1}, inbox_folder);
  const filing::BinStatus status = filing::bin_status(services, alice, "trash");
  clock.advance(1min);

  EXPECT_EQ(filing::empty_bin(services, alice, "trash", status.max_uid, status.uid_validity), 1U);
  synchronise();
  EXPECT_EQ(reply_drafts::find(store, alice, 3).value().body, "Réponse");
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
  EXPECT_THAT(store.query<int>("SELECT uid FROM user_choices"), ElementsAre(3));
}

// Two copies of one mail, as a mailing list and its sender may each deliver, of which another mail program
// takes one back: the bin cannot tell which of them was deleted.
TEST_F(Filing, EmptyingABinKeepsWhatWasKnownOfACopyThatLeftItAnotherWay) {
  server.deliver({.message_id = "1@x"});
  server.deliver({.message_id = "1@x"});
  synchronise();
  for (uint32_t uid : {1, 2}) choose_to_answer(uid);
  filing::trash_messages(services, alice, {1, 2}, std::nullopt);
  imap::move_messages(server.session(), "Trash", {2}, inbox_folder);
  const filing::BinStatus status = filing::bin_status(services, alice, "trash");
  clock.advance(1min);

  EXPECT_EQ(filing::empty_bin(services, alice, "trash", status.max_uid, status.uid_validity), 1U);
  synchronise();
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
}

TEST_F(Filing, AMailFiledThenBinnedAndTakenBackIsNotForgottenWithTheBin) {
  file_a_chosen_mail_in_clients();
  reply_drafts::save(store, alice, 1, "Réponse", {}, {});
  const filing::FolderRef trash = filing::trash_messages(services, alice, {1}, "Clients");
  EXPECT_EQ(filing::undo_move(services, alice, trash.path, {{"1@x", 1}}, "Clients"), 1U);
  server.deliver({}, "Trash");
  const filing::BinStatus status = filing::bin_status(services, alice, "trash");
  clock.advance(1min);
  EXPECT_EQ(filing::empty_bin(services, alice, "trash", status.max_uid, status.uid_validity), 1U);

  synchronise("Clients");
  filing::move_between_folders(services, alice, "Clients", {2}, inbox_folder);
  synchronise();
  EXPECT_EQ(reply_drafts::find(store, alice, 2).value().body, "Réponse");
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 2).value().choice.bucket, Bucket::answer);
}

TEST_F(Filing, EmptyingSparesWhatWasKnownOfMailBinnedMeanwhileThoughTheBinWasNotReadSince) {
  deliver_two_chosen_mails();
  filing::trash_messages(services, alice, {1}, std::nullopt);
  auto status = filing::bin_status(services, alice, "trash");
  filing::trash_messages(services, alice, {2}, std::nullopt);
  clock.advance(1min);

  EXPECT_EQ(filing::empty_bin(services, alice, "trash", status.max_uid, status.uid_validity), 1U);
  EXPECT_THAT(store.query<int>("SELECT uid FROM user_choices"), ElementsAre(2));
  mailbox::open_server_folder(services, alice, "Trash", 50);
  EXPECT_EQ(filing::restore_to_inbox(services, alice, "trash", {2}), 1U);
  EXPECT_EQ(store::find_mail_row(store, alice, "INBOX", 3).value().choice.bucket, Bucket::answer);
}

// A bin holding 10, 11 and 40, emptied up to 12 on a server without UIDPLUS, as far as the search for mail
// after the count that is marked deleted; then `rest`.
Dialogue emptying_without_uidplus(std::initializer_list<std::string> rest) {
  Dialogue steps{"C: CAPABILITY",
                 "S: * CAPABILITY IMAP4rev1",
                 "S: OK",
                 R"(C: SELECT "Trash")",
                 "S: * 3 EXISTS",
                 "S: OK",
                 "C: UID SEARCH ALL",
                 "S: * SEARCH 10 11 40",
                 "S: OK",
                 "C: UID FETCH 40 (UID FLAGS BODY.PEEK[HEADER])",
                 "S: OK",
                 R"(C: UID STORE 10:11 +FLAGS.SILENT (\Deleted))",
                 "S: OK",
                 "C: UID SEARCH UID 13:* DELETED"};
  steps.insert(steps.end(), rest);
  return steps;
}

TEST(Bins, WithoutUidplusOneExpungeEndsTheJobAndAFailureKeepsTheLocalRows) {
  ImapPeer peer(emptying_without_uidplus(
      {"S: * SEARCH", "S: OK", "C: EXPUNGE", "S: NO disk broken", "C: UNSELECT", "S: OK"}));
  TestApp app;
  const std::string id = store_account(app, peer.account()).id;
  store::save_remote_folders(app.store, id, {{.path = "Trash", .role = FolderRole::trash}});
  store_mail(app.store, "Trash", 10, true, {.account_id = id});

  EXPECT_THAT(failure_of([&] { filing::empty_bin(app.services, id, "trash", 12, {}); }),
              HasSubstr("disk broken"));
  EXPECT_THAT(store::listed_uids(app.store, id, "Trash", 10), ElementsAre(10));
}

// Another mail program marked 40 deleted without expunging it. It came after the count, and stays.
TEST(Bins, WithoutUidplusTheExpungeSparesMailMarkedDeletedThatCameAfterTheCount) {
  ImapPeer peer(std::vector<Dialogue>{
      emptying_without_uidplus({"S: * SEARCH 40", "S: OK", R"(C: UID STORE 40 -FLAGS.SILENT (\Deleted))",
                                "S: OK", "C: EXPUNGE", "S: * 1 EXPUNGE", "S: * 1 EXPUNGE", "S: OK",
                                R"(C: UID STORE 40 +FLAGS.SILENT (\Deleted))", "S: OK", "C: UNSELECT",
                                "S: OK"}),
      {"HANG UP"}});
  TestApp app;
  const std::string id = store_account(app, peer.account()).id;
  store::save_remote_folders(app.store, id, {{.path = "Trash", .role = FolderRole::trash}});

  EXPECT_EQ(filing::empty_bin(app.services, id, "trash", 12, {}), 2U);
  peer.await_end();
}

TEST_F(Filing, LearnsEvidentFoldersWeeklyWithoutOverridingTheUser) {
  server.session().create("A");
  server.session().create("B");
  const std::tuple<const char*, const char*, int> filed[] = {
      {"x@clear.example", "A", 3},  {"y@clear.example", "B", 1}, {"x@clear.example", "Trash", 3},
      {"x@split.example", "A", 2},  {"x@split.example", "B", 1}, {"x@once.example", "A", 1},
      {"x@chosen.example", "A", 2}, {"x@moved.example", "A", 2},
  };
  for (auto [sender, folder, count] : filed) {
    for (int i = 0; i < count; ++i) server.deliver({.from = sender}, folder);
  }
  filing::remember_filing(store, alice, {{"x@chosen.example"}}, "B");
  filing::remember_filing(store, alice, {{"x@moved.example"}, {"x@else.example"}}, "Removed");

  EXPECT_TRUE(filing::learn_filing(services, alice));
  EXPECT_THAT(filing::load_hints(store, alice).by_sender,
              ElementsAre(Pair("@chosen.example", "B"), Pair("@clear.example", "A"),
                          Pair("@else.example", "Removed"), Pair("@moved.example", "A")));
  clock.advance(6 * 24h);
  EXPECT_FALSE(filing::learn_filing(services, alice));
  clock.advance(24h);
  EXPECT_TRUE(filing::learn_filing(services, alice));
}

TEST_F(Filing, LearningForAnAccountRemovedMeanwhileWritesNothing) {
  server.session().create("A");
  for (int i = 0; i < 2; ++i) server.deliver({.from = "x@clear.example"}, "A");
  mailbox::fetch_server_folders(services, alice);

  keyring.before_read = [&] { store::delete_account(store, alice); };
  EXPECT_EQ(failure_of([&] { filing::learn_filing(services, alice); }), "compte introuvable");
  keyring.before_read = nullptr;
  EXPECT_EQ(store::setting_json(store, store::keys::folder_hints(alice)), std::nullopt);
}

// The server moves back one mail of two, then refuses: that one gets back what was known of it at once.
TEST(Undo, AMoveBackRefusedHalfwayBringsAlongWhatCameBack) {
  auto header = [](std::string_view id) {
    return imap_literal(fmt::format("Message-ID: <{}>\r\nFrom: paul@client.example\r\n\r\n", id));
  };
  ImapPeer peer({R"(C: EXAMINE "Trash")",
                 "S: * OK [UIDVALIDITY 5] .",
                 "S: OK",
                 R"(C: UID SEARCH HEADER Message-ID "1@x")",
                 "S: * SEARCH 5",
                 "S: OK",
                 R"(C: UID SEARCH HEADER Message-ID "2@x")",
                 "S: * SEARCH 6",
                 "S: OK",
                 "C: UID FETCH 5:6 (UID FLAGS BODY.PEEK[HEADER])",
                 "S: * 1 FETCH (UID 5 FLAGS () BODY[HEADER] " + header("1@x") + ")",
                 "S: * 2 FETCH (UID 6 FLAGS () BODY[HEADER] " + header("2@x") + ")",
                 "S: OK",
                 "C: CAPABILITY",
                 "S: * CAPABILITY IMAP4rev1 MOVE",
                 "S: OK",
                 R"(C: SELECT "Trash")",
                 "S: * OK [UIDVALIDITY 5] .",
                 "S: OK",
                 "C: UID SEARCH UID 5:6",
                 "S: * SEARCH 5 6",
                 "S: OK",
                 R"(C: UID MOVE 5:6 "INBOX")",
                 "S: * OK [COPYUID 7 5 10] .",
                 "S: * 1 EXPUNGE",
                 "S: OK",
                 "C: UNSELECT",
                 "S: OK",
                 R"(C: EXAMINE "INBOX")",
                 "S: OK",
                 R"(C: UID SEARCH HEADER Message-ID "1@x")",
                 "S: * SEARCH 10",
                 "S: OK",
                 R"(C: UID SEARCH HEADER Message-ID "2@x")",
                 "S: * SEARCH",
                 "S: OK",
                 "C: UID FETCH 10 (UID FLAGS BODY.PEEK[HEADER] BODY.PEEK[TEXT]<0.16384>)",
                 "S: * 1 FETCH (UID 10 FLAGS () BODY[HEADER] " + header("1@x") + " BODY[TEXT]<0> " +
                     imap_literal("Un mot.\r\n") + ")",
                 "S: OK"});
  TestApp app;
  const std::string id = store_account(app, peer.account()).id;
  store::set_mail_choice(app.store, id, 1, {.bucket = Bucket::answer});

  EXPECT_THAT(failure_of([&] {
                filing::undo_move(app.services, id, "Trash", {{"1@x", 1}, {"2@x", 2}}, std::nullopt);
              }),
              StartsWith("erreur IMAP : le serveur n'a pas confirmé le déplacement"));
  peer.await_end();
  EXPECT_EQ(store::find_mail_row(app.store, id, "INBOX", 10).value().choice.bucket, Bucket::answer);
  EXPECT_EQ(store::setting_json(app.store, store::keys::undo_pending(id)), "[]");
}

// The folder that gives the numbering of the mails is the one searched for them, without opening it again.
TEST(Undo, OpensTheFolderOnceToLearnItsNumberingAndFindTheMails) {
  ImapPeer peer({R"(C: EXAMINE "Clients")", "S: * OK [UIDVALIDITY 5] .", "S: OK",
                 R"(C: UID SEARCH HEADER Message-ID "1@x")", "S: * SEARCH", "S: OK"});
  TestApp app;
  const std::string id = store_account(app, peer.account()).id;

  EXPECT_EQ(failure_of([&] {
              filing::undo_move(app.services, id, "Clients", {{"<1@x>", 1}}, std::nullopt);
            }),
            "mails introuvables : ils ont peut-être déjà été déplacés");
  peer.await_end();
}

TEST(Learning, PassesOverARefusedFolderButStartsAgainAfterALostConnection) {
  ImapPeer peer({R"(C: LIST "" *)", R"(S: * LIST () "/" A)", R"(S: * LIST () "/" B)", "S: OK",
                 R"(C: EXAMINE "A")", "S: NO private", R"(C: EXAMINE "B")", "HANG UP"});
  TestApp app;
  const std::string id = store_account(app, peer.account()).id;
  store::save_remote_folders(app.store, id, {{.path = "A"}, {.path = "B"}});

  EXPECT_THROW(filing::learn_filing(app.services, id), MailError);
  EXPECT_FALSE(filing::load_hints(app.store, id).learned_at);
}

}  // namespace
}  // namespace plivet::test
