#include "app/mailbox/server_folders.hpp"

#include "app/mailbox/listings.hpp"
#include "app/mailbox/moves.hpp"
#include "app/store/decisions.hpp"
#include "app/store/listing.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

std::vector<std::string> own_paths(const RemoteFolders& all) {
  return mapped(filtered(all, [](const RemoteFolder& folder) { return !folder.role; }), &RemoteFolder::path);
}

// A delivered mail in each folder, starred.
void star_a_mail_in(MailApp& app, std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    mailbox::subscribe_and_refresh_folders(app.services, alice, path);
    app.server.deliver({}, path);
    mailbox::open_server_folder(app.services, alice, path, 50);
    store::set_star(app.store, alice, std::string(path), 1, true);
  }
}

std::vector<std::string> starred_folders(TestApp& app) {
  return app.store.query<std::string>("SELECT folder FROM stars WHERE account_id = ?1 ORDER BY folder",
                                      alice);
}

TEST(ServerFolders, AreMadeRenamedMovedAndRemovedWithTheirAccents) {
  MailApp app;
  EXPECT_EQ(mailbox::folder_with_role(app.services, alice, FolderRole::archive)->name, "Archivé");

  mailbox::create_remote_folder(app.services, alice, std::nullopt, " Été ");
  EXPECT_THAT(own_paths(mailbox::create_remote_folder(app.services, alice, "&AMk-t&AOk-", "R&D")),
              ElementsAre("&AMk-t&AOk-", "&AMk-t&AOk-/R&-D"));
  EXPECT_THAT(own_paths(mailbox::rename_in_place(app.services, alice, "&AMk-t&AOk-/R&-D", "Reçus")),
              ElementsAre("&AMk-t&AOk-", "&AMk-t&AOk-/Re&AOc-us"));
  mailbox::rename_remote_folder(app.services, alice, "&AMk-t&AOk-/Re&AOc-us", "", "Reçus");
  RemoteFolders left = mailbox::delete_remote_folder(app.services, alice, "&AMk-t&AOk-");

  EXPECT_THAT(own_paths(left), ElementsAre("Re&AOc-us"));
  EXPECT_EQ(store::load_remote_folders(app.store, alice), left);
  EXPECT_THAT(app.server.folder_paths(),
              testing::UnorderedElementsAreArray(mapped(left, &RemoteFolder::path)));
}

TEST(ServerFolders, ANameHoldingTheDelimiterStaysOneFolder) {
  MailApp app;
  mailbox::fetch_server_folders(app.services, alice);
  EXPECT_THAT(own_paths(mailbox::create_remote_folder(app.services, alice, std::nullopt, "2025/2026")),
              ElementsAre("2025&IhU-2026"));
  EXPECT_THAT(own_paths(mailbox::rename_in_place(app.services, alice, "2025&IhU-2026", "Compta 2025/2026")),
              ElementsAre("Compta 2025&IhU-2026"));
}

TEST(ServerFolders, RefusalsChangeNothing) {
  MailApp app;
  mailbox::subscribe_and_refresh_folders(app.services, alice, "A");
  const RemoteFolders before = mailbox::subscribe_and_refresh_folders(app.services, alice, "A/B");
  app.server.deliver({}, "A/B");
  auto renaming = [&](std::string path, std::optional<std::string> parent, std::string name) {
    return failure_of([&] { mailbox::rename_remote_folder(app.services, alice, path, parent, name); });
  };
  auto removing = [&](std::string path) {
    return failure_of([&] { mailbox::delete_remote_folder(app.services, alice, path); });
  };

  EXPECT_EQ(renaming("A", {}, " "), "donne un nom au dossier");
  EXPECT_EQ(renaming("Z", {}, "x"), "dossier introuvable : relis les dossiers");
  EXPECT_THAT(renaming("Sent", {}, "x"), HasSubstr("ne se renomment pas"));
  EXPECT_EQ(renaming("A", "Z", "x"), "dossier parent introuvable : relis les dossiers");
  EXPECT_EQ(renaming("A", "A/B", "x"), "un dossier ne peut pas aller dans un de ses sous-dossiers");
  EXPECT_THAT(removing("Trash"), HasSubstr("ne se retirent pas"));
  EXPECT_THAT(removing("A/B"), StartsWith("erreur IMAP : ce dossier contient encore 1 mail(s)"));
  EXPECT_THAT(failure_of([&] { mailbox::create_remote_folder(app.services, alice, {}, "A"); }),
              StartsWith("erreur IMAP : NO [ALREADYEXISTS]"));
  EXPECT_EQ(store::load_remote_folders(app.store, alice), before);
  EXPECT_THAT(app.server.mails("A/B"), SizeIs(1));
}

TEST(ServerFolders, WhatIsStoredOfAFolderFollowsItsNewNameAndGoesWithIt) {
  MailApp app;
  // "AB" only begins like "A", and is no subfolder of it.
  star_a_mail_in(app, {"A", "A/B", "AB"});
  const std::pair<const char*, std::optional<std::string>> jobs[] = {
      {R"({"kind":"reply","folder":"A/B","uid":1,"body":"Oui"})", "A/B"},
      {R"({"kind":"mail","body":"Lis","forward":["A",1]})", std::nullopt},
      {"broken", std::nullopt}};
  for (const auto& [job, folder] : jobs) {
    app.store.execute(R"(
        INSERT INTO scheduled_sends (account_id, send_at, job, recipients, subject, preview, folder)
        VALUES (?1, '', ?2, '', '', '', ?3))",
                      alice, job, folder);
  }
  app.store.execute(R"(
      INSERT INTO binned_mails (account_id, uid, message_id, bin, binned_at)
      VALUES (?1, 7, 'a@x', 'A/Corbeille', ''), (?1, 8, 'b@x', 'AB', ''))",
                    alice);
  // The last filings, which an undo takes back, and an undo cut off halfway, which the next start finishes.
  store::set_setting_json(app.store, store::keys::folder_hints(alice),
                          R"({"by_sender":{"a@x":"A/B","b@x":"AB","c@x":"A"},"recent_filings":[)"
                          R"({"folder":"A/B","replaced":{"a@x":"A","d@x":null}},)"
                          R"({"folder":"AB","replaced":{"b@x":"A/B"}}]})");
  store::set_setting_json(app.store, store::keys::undo_pending(alice),
                          R"([{"folder":"A/B","target":"A","found":1,"mails":[]},)"
                          R"({"folder":"Trash","target":"AB","found":1,"mails":[]}])");
  // Some servers keep the Sent folder in a folder of the user's.
  store::set_setting(app.store, store::keys::sent_folder(alice), std::string("A/B"));
  // Which of their search hits are stored whole.
  store::set_setting_json(app.store, store::keys::whole_hits(alice),
                          R"({"recherche:A":[1],"recherche:A/B":[2],"recherche:AB":[3]})");
  auto stored_in = [&](std::string_view table) {
    return app.store.query<std::string>(
        fmt::format(
            "SELECT DISTINCT folder FROM {} WHERE account_id = ?1 AND folder NOT NULL ORDER BY folder",
            table),
        alice);
  };

  mailbox::rename_in_place(app.services, alice, "A", "C");
  for (const char* table : {"messages", "stars", "folder_state"}) {
    EXPECT_THAT(stored_in(table), ElementsAre("AB", "C", "C/B")) << table;
  }
  EXPECT_THAT(app.store.query<std::string>("SELECT job FROM scheduled_sends ORDER BY id"),
              ElementsAre(R"({"kind":"reply","folder":"C/B","uid":1,"body":"Oui"})",
                          R"({"kind":"mail","body":"Lis","forward":["C",1]})", "broken"));
  EXPECT_THAT(stored_in("scheduled_sends"), ElementsAre("C/B"));
  EXPECT_THAT(app.store.query<std::string>("SELECT bin FROM binned_mails ORDER BY uid"),
              ElementsAre("C/Corbeille", "AB"));
  EXPECT_EQ(
      store::setting_json(app.store, store::keys::folder_hints(alice)),
      R"({"by_sender":{"a@x":"C/B","b@x":"AB","c@x":"C"},"recent_filings":[)"
      R"({"folder":"C/B","replaced":{"a@x":"C","d@x":null}},{"folder":"AB","replaced":{"b@x":"C/B"}}]})");
  EXPECT_EQ(store::setting_json(app.store, store::keys::undo_pending(alice)),
            R"([{"folder":"C/B","target":"C","found":1,"mails":[]},)"
            R"({"folder":"Trash","target":"AB","found":1,"mails":[]}])");
  EXPECT_EQ(store::setting_json(app.store, store::keys::whole_hits(alice)),
            R"({"recherche:AB":[3],"recherche:C":[1],"recherche:C/B":[2]})");
  EXPECT_EQ(store::get_text_setting(app.store, store::keys::sent_folder(alice)), "C/B");
  EXPECT_FALSE(store::has_pending_renames(app.store, alice));
  EXPECT_THAT(mapped(mailbox::list_sent(app.services, alice, 50), &MailRow::uid), ElementsAre(1));
  // The server kept the numbering, so the mail is still the starred one.
  mailbox::open_server_folder(app.services, alice, "C/B", 50);
  EXPECT_TRUE(store::find_mail_row(app.store, alice, "C/B", 1)->starred);

  mailbox::move_messages_between_folders(app.services, alice, "C/B", {1}, archive_folder);
  mailbox::delete_remote_folder(app.services, alice, "C/B");
  for (const char* table : {"messages", "stars", "folder_state"}) {
    EXPECT_THAT(stored_in(table), ElementsAre("AB", "C")) << table;
  }
  EXPECT_EQ(store::setting_json(app.store, store::keys::whole_hits(alice)),
            R"({"recherche:AB":[3],"recherche:C":[1]})");
}

TEST(ServerFolders, ARenameThatCannotBeStoredIsTakenBackOnTheServer) {
  MailApp app;
  star_a_mail_in(app, {"A"});
  app.store.run_script(
      "CREATE TRIGGER full BEFORE UPDATE ON messages BEGIN SELECT raise(FAIL, 'disk full'); END");

  EXPECT_EQ(failure_of([&] { mailbox::rename_in_place(app.services, alice, "A", "C"); }), "disk full");
  app.store.run_script("DROP TRIGGER full");
  EXPECT_THAT(app.server.folder_paths(), testing::AllOf(Contains("A"), Not(Contains("C"))));
  mailbox::open_server_folder(app.services, alice, "A", 50);
  EXPECT_TRUE(store::find_mail_row(app.store, alice, "A", 1)->starred);
}

// The server renames, then the store fails and the server refuses to take the rename back: the process might
// as well have stopped between the two.
TEST(ServerFolders, ARenameThatNeitherSideCanTakeBackIsFollowedAtTheNextListing) {
  TestApp app;
  ImapPeer peer(std::vector<Dialogue>{
      {R"(C: RENAME "A" "C")", "S: NO [ALREADYEXISTS] Mailbox exists"},
      {R"(C: RENAME "A" "C")", "S: OK", R"(C: RENAME "C" "A")", "S: NO [SERVERBUG] Internal error"},
      {R"(C: LIST "" *)", R"(S: * LIST () "/" C)", "S: OK", R"(C: STATUS "C" (MESSAGES UNSEEN))",
       R"(S: * STATUS "C" (MESSAGES 1 UNSEEN 0))", "S: OK"},
  });
  store_account(app, peer.account());
  store::save_remote_folders(app.store, alice, {{.path = "A", .delimiter = "/"}});
  store_mail(app.store, "A", 1, true, {.account_id = alice});
  store::set_star(app.store, alice, std::string("A"), 1, true);
  auto renaming = [&] {
    return failure_of([&] { mailbox::rename_in_place(app.services, alice, "A", "C"); });
  };

  EXPECT_THAT(renaming(), HasSubstr("ALREADYEXISTS"));
  EXPECT_FALSE(store::has_pending_renames(app.store, alice));
  app.store.run_script(
      "CREATE TRIGGER full BEFORE UPDATE ON messages BEGIN SELECT raise(FAIL, 'disk full'); END");
  EXPECT_EQ(renaming(), "disk full");
  app.store.run_script("DROP TRIGGER full");
  EXPECT_TRUE(store::find_mail_row(app.store, alice, "A", 1)->starred);

  mailbox::finish_interrupted_renames(app.services);
  EXPECT_FALSE(store::find_mail_row(app.store, alice, "A", 1));
  EXPECT_TRUE(store::find_mail_row(app.store, alice, "C", 1)->starred);
  EXPECT_FALSE(store::has_pending_renames(app.store, alice));
}

// Noted, then the process stopped: one rename the server made, the other it never did. The first is followed
// even once its folder's parent has been renamed in turn.
TEST(ServerFolders, ARenameCutShortFollowsOnlyWhatTheServerShows) {
  MailApp app;
  star_a_mail_in(app, {"A", "A/B", "X"});
  store::note_rename(app.store, alice, {.from = "A/B", .to = "A/D", .delimiter = "/"});
  store::note_rename(app.store, alice, {.from = "X", .to = "Y", .delimiter = "/"});
  app.server.session().rename("A/B", "A/D");

  mailbox::rename_in_place(app.services, alice, "A", "C");
  EXPECT_THAT(starred_folders(app), ElementsAre("C", "C/D", "X"));
  EXPECT_FALSE(store::has_pending_renames(app.store, alice));
}

// Stopped twice before the folders were listed again: the subfolder was renamed, then its parent.
TEST(ServerFolders, RenamesCutShortOneAfterTheOtherAreFollowedTogether) {
  MailApp app;
  star_a_mail_in(app, {"A", "A/B"});
  for (const auto& [from, to] : {std::pair{"A/B", "A/D"}, {"A", "C"}}) {
    store::note_rename(app.store, alice, {.from = from, .to = to, .delimiter = "/"});
    app.server.session().rename(from, to);
  }

  mailbox::fetch_server_folders(app.services, alice);
  EXPECT_THAT(starred_folders(app), ElementsAre("C", "C/D"));
  EXPECT_FALSE(store::has_pending_renames(app.store, alice));
}

TEST(ServerFolders, ADeleteThatTheStoreCannotFollowIsStillReportedAndListed) {
  MailApp app;
  mailbox::subscribe_and_refresh_folders(app.services, alice, "A");
  mailbox::open_server_folder(app.services, alice, "A", 50);
  app.store.run_script(
      "CREATE TRIGGER full BEFORE DELETE ON folder_state BEGIN SELECT raise(FAIL, 'disk full'); END");

  const RemoteFolders left = mailbox::delete_remote_folder(app.services, alice, "A");
  EXPECT_THAT(mapped(left, &RemoteFolder::path), Not(Contains("A")));
  EXPECT_EQ(store::load_remote_folders(app.store, alice), left);
  EXPECT_THAT(app.server.folder_paths(), Not(Contains("A")));
}

// Done on the server, a change told as failed would be made again, and refused.
TEST(ServerFolders, AChangeWhoseListTheStoreCannotKeepIsStillAnsweredWithIt) {
  MailApp app;
  mailbox::subscribe_and_refresh_folders(app.services, alice, "A");
  app.store.run_script(
      "CREATE TRIGGER full BEFORE UPDATE ON remote_folders BEGIN SELECT raise(FAIL, 'disk full'); END");

  EXPECT_THAT(own_paths(mailbox::rename_in_place(app.services, alice, "A", "B")), ElementsAre("B"));
  EXPECT_THAT(own_paths(mailbox::create_remote_folder(app.services, alice, std::nullopt, "A")),
              ElementsAre("A", "B"));
  EXPECT_THAT(own_paths(mailbox::delete_remote_folder(app.services, alice, "A")), ElementsAre("B"));
  EXPECT_THAT(app.server.folder_paths(), testing::AllOf(Contains("B"), Not(Contains("A"))));
  // The next reading of the folders sets the cache right.
  EXPECT_THAT(own_paths(store::load_remote_folders(app.store, alice)), ElementsAre("A"));
}

TEST(ServerFolders, OnlyGmailDeletesAFolderThatHoldsMail) {
  TestApp app;
  ImapPeer peer(std::vector<Dialogue>{
      {R"(C: EXAMINE "Pro")", "S: * 2 EXISTS", "S: OK", "C: CLOSE", "S: OK"},
      // A server that gives no count is asked for the mails themselves.
      {R"(C: EXAMINE "Pro")", "S: OK", "C: UID SEARCH ALL", "S: * SEARCH 4 9", "S: OK", "C: CLOSE", "S: OK"},
      {R"(C: UNSUBSCRIBE "Pro")", "S: NO", R"(C: DELETE "Pro")", "S: OK", "C: LIST ...", "S: OK"},
  });
  store_account(app, peer.account("imap.bigmail.com"));
  for (int round = 0; round < 2; ++round) {
    EXPECT_THAT(failure_of([&] { mailbox::delete_remote_folder(app.services, alice, "Pro"); }),
                HasSubstr("contient encore 2 mail(s)"));
  }
  store_account(app, peer.account("imap.gmail.com"));
  mailbox::delete_remote_folder(app.services, alice, "Pro");
}

TEST(ServerFolders, AFolderTheServerKeepsStaysSubscribed) {
  TestApp app;
  ImapPeer peer(std::vector<Dialogue>{
      {R"(C: UNSUBSCRIBE "Pro")", "S: OK", R"(C: DELETE "Pro")", "S: NO [NOPERM] Permission denied",
       R"(C: SUBSCRIBE "Pro")", "S: OK"},
      // It was not subscribed to begin with.
      {R"(C: UNSUBSCRIBE "Pro")", "S: NO", R"(C: DELETE "Pro")", "S: NO [NOPERM] Permission denied"},
  });
  store_account(app, peer.account("imap.gmail.com"));
  for (int round = 0; round < 2; ++round) {
    EXPECT_THAT(failure_of([&] { mailbox::delete_remote_folder(app.services, alice, "Pro"); }),
                HasSubstr("Permission denied"));
  }
}

TEST(ServerFolders, GoUnderInboxWhereTheServerWantsThem) {
  TestApp app;
  const Dialogue listing{"C: LIST ...", R"(S: * LIST (\Noselect) "." INBOX)",
                         R"(S: * LIST (\Noselect) "." INBOX.A)", "S: OK"};
  std::vector<Dialogue> dialogues{
      {R"(C: CREATE "A")", "S: NO Invalid Namespace", R"(C: CREATE "INBOX.A")", "S: OK", "C: SUBSCRIBE ...",
       "S: NO"},
      {R"(C: CREATE "INBOX.B")", "S: OK", R"(C: SUBSCRIBE "INBOX.B")", "S: OK"},
      {R"(C: RENAME "INBOX.A" "INBOX.C")", "S: OK", R"(C: SUBSCRIBE "INBOX.C")", "S: OK"},
      {R"(C: CREATE "INBOX.M&ICQ- Dupont")", "S: OK", "C: SUBSCRIBE ...", "S: OK"},
  };
  for (Dialogue& dialogue : dialogues) append(dialogue, listing);
  ImapPeer peer(dialogues);
  store_account(app, peer.account());
  store::save_remote_folders(app.store, alice, {{.path = "INBOX"}});

  mailbox::create_remote_folder(app.services, alice, std::nullopt, "A");
  mailbox::create_remote_folder(app.services, alice, "unknown", "B");
  mailbox::rename_in_place(app.services, alice, "INBOX.A", "A");  // needs no connection
  mailbox::rename_remote_folder(app.services, alice, "INBOX.A", "", "C");
  mailbox::create_remote_folder(app.services, alice, std::nullopt, "M. Dupont");
}

TEST(ServerFolders, AListingOfAnAccountRemovedMeanwhileIsNotKept) {
  MailApp app;
  // The session was opened with the account's settings before it went.
  app.keyring.before_read = [&] { store::delete_account(app.store, alice); };
  EXPECT_THAT(mailbox::fetch_server_folders(app.services, alice), Not(IsEmpty()));
  app.keyring.before_read = nullptr;
  EXPECT_FALSE(app.store.exists("SELECT 1 FROM remote_folders"));
}

TEST(ServerFolders, TheFolderOfARoleIsOneThatOpens) {
  TestApp app;
  store::save_account(app.store, {.id = alice});
  store::save_remote_folders(app.store, alice,
                             {{.path = "Trash", .role = FolderRole::trash, .selectable = false},
                              {.path = "Trash/2024"},
                              {.path = "Deleted Items", .role = FolderRole::trash}});
  EXPECT_EQ(mailbox::folder_with_role(app.services, alice, FolderRole::trash)->path, "Deleted Items");
}

TEST(ServerFolders, CachedCountsStayWithinBounds) {
  TestApp app;
  store::save_account(app.store, {.id = alice});
  store::save_remote_folders(app.store, alice, {{.path = "A", .unseen = 2, .total = 3}, {.path = "B"}});
  for (const char* path : {"A", "B", "C"}) store::adjust_remote_folder_counts(app.store, alice, path, -5, -1);
  EXPECT_EQ(store::load_remote_folders(app.store, alice),
            (RemoteFolders{{.path = "A", .unseen = 0, .total = 0}, {.path = "B"}}));

  app.store.execute("UPDATE remote_folders SET data = '[{'");
  EXPECT_THAT(store::load_remote_folders(app.store, alice), IsEmpty());
}

}  // namespace
}  // namespace plivet::test
