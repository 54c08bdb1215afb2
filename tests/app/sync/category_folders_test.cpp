#include "app/sync/category_folders.hpp"

#include "app/filing/filing.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/store/decisions.hpp"
#include "app/store/folders.hpp"
#include "app/store/links.hpp"
#include "app/store/listing.hpp"
#include "app/store/reminders.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/reply_drafts.hpp"
#include "sorting.hpp"
#include "support/imap_peer.hpp"

namespace plivet::test {
namespace {

struct CategoryFolders : ServedInbox {
  std::string category(std::string_view path) { return store::resolve_folder_path(store, path).id; }
  void place(uint32_t uid, const std::string& folder_id, Bucket bucket = Bucket::filed) {
    store::set_mail_choice(store, alice, uid, {.bucket = bucket, .folder_id = folder_id});
  }
  void make_on_server(std::initializer_list<const char*> paths) {
    for (const char* path : paths) server.session().create(path);
    mailbox::fetch_server_folders(services, alice);
  }
  std::size_t stored_in(std::string_view folder) { return store::local_uids(store, alice, folder).size(); }
};

TEST_F(CategoryFolders, FiledMailMovesOnceTheUserAllowsIt) {
  deliver_many(5);
  const std::string summer = category("Clients / Été");
  for (uint32_t uid : {1U, 2U, 3U}) place(uid, summer);
  store::set_star(store, alice, std::nullopt, 3, true);
  place(4, summer, Bucket::answer);
  place(5, "deleted");

  sync();
  EXPECT_THAT(server.uids("INBOX"), SizeIs(5));
  EXPECT_EQ(json::write(links::folders_to_server(store)),
            R"({"enabled":false,"pending":[["alice@example.test","Clients / Été",2]]})");

  links::set_folders_to_server(store, true);
  EXPECT_THAT(sync().errors, IsEmpty());
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(3, 4, 5));
  EXPECT_EQ(stored_in("Clients/&AMk-t&AOk-"), 2);
  EXPECT_EQ(stored_in("INBOX"), 3);
}

TEST_F(CategoryFolders, ANameHoldingTheServersDelimiterStaysOneFolder) {
  deliver_many(1);
  const std::string acme = store::create_folder(store, "Clients/ACME", std::nullopt).id;
  place(1, acme);
  links::set_folders_to_server(store, true);

  for (int passage = 0; passage < 2; ++passage) EXPECT_THAT(sync().errors, IsEmpty());
  EXPECT_THAT(links::linked_folders(store, alice), ElementsAre(LinkedFolder{acme, "Clients&IhU-ACME"}));
  EXPECT_EQ(stored_in("Clients&IhU-ACME"), 1);

  EXPECT_EQ(links::server_name("M. Dupont", "/"), "M. Dupont");
  EXPECT_EQ(links::path_key(links::server_name("M. Dupont", ".")), "m. dupont");
  EXPECT_NE(links::server_name("M. Dupont", "."), "M. Dupont");
}

TEST_F(CategoryFolders, MailTheUserIsStillAtStaysInTheInbox) {
  deliver_many(4);
  const std::string bank = category("Banque");
  for (uint32_t uid = 1; uid <= 4; ++uid) place(uid, bank);
  store::save_reminder(store, {alice, 1, "2030-01-01T09:00"});
  store::save_reminder(store, {alice, 2, "2026-01-01T09:00", true});
  reply_drafts::save(store, alice, 3, "Bien reçu, je regarde.", std::nullopt, std::nullopt);
  reply_drafts::save(store, alice, 4, "Proposition du modèle", "Proposition du modèle", std::nullopt);
  links::set_folders_to_server(store, true);

  EXPECT_THAT(sync().errors, IsEmpty());
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(1, 3));
}

TEST_F(CategoryFolders, AFolderTheServerRefusesHoldsUpNoOtherCategory) {
  deliver_many(2);
  // The server's own archive has that name, and a special folder is never a category's.
  place(1, category("Archivé"));
  place(2, category("Banque"));
  links::set_folders_to_server(store, true);

  EXPECT_THAT(sync().errors, IsEmpty());
  EXPECT_THAT(server.uids("Banque"), SizeIs(1));
  // Nothing moves now, yet what another program files there is still read.
  server.deliver({}, "Banque");
  clock.advance(901s);
  EXPECT_THAT(
      sync().errors,
      ElementsAre(StartsWith("dossiers des catégories : « Archivé » : erreur IMAP : NO [ALREADYEXISTS]")));
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(1));
  EXPECT_EQ(stored_in("Banque"), 2);
}

TEST_F(CategoryFolders, AFolderDeletedElsewhereIsMadeAgainForTheMailFiledThere) {
  deliver_many(3);
  const std::string bank = category("Banque");
  place(1, bank);
  links::set_folders_to_server(store, true);
  EXPECT_THAT(sync().errors, IsEmpty());
  server.session().remove("Banque");

  place(2, bank);
  EXPECT_THAT(sync().errors, IsEmpty());
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(3));
  EXPECT_THAT(server.uids("Banque"), SizeIs(1));
  EXPECT_EQ(stored_in("Banque"), 1);

  server.session().remove("Banque");
  links::file_in_category(services, alice, "INBOX", 3, bank);
  EXPECT_THAT(server.uids("INBOX"), IsEmpty());
  EXPECT_THAT(server.uids("Banque"), SizeIs(1));
}

TEST_F(CategoryFolders, ThreeHundredMailsMoveAtATime) {
  deliver_many(310);
  fetch();
  const std::string first = category("Achats");
  const std::string second = category("Banque");
  store.transaction([&] {
    for (uint32_t uid = 1; uid <= 310; ++uid) place(uid, uid <= 200 ? first : second);
  });
  links::set_folders_to_server(store, true);

  EXPECT_EQ(links::file_filed_now(services, alice), 300);
  EXPECT_EQ(stored_in("Banque"), 100);
  EXPECT_EQ(links::file_filed_now(services, alice), 10);
}

TEST_F(CategoryFolders, AreLinkedByNameAndNeverToASpecialFolder) {
  make_on_server({"INBOX/clients", "Pro/Achats"});
  const std::string clients = category("Clients");
  for (const char* name : {"Inbox", "Trash", "Pro"}) category(name);
  EXPECT_THAT(links::linked_folders(store, alice), ElementsAre(LinkedFolder{clients, "INBOX/clients"}));

  EXPECT_EQ(links::ensure_category_folder(services, alice, " Clients  / Acme"), "INBOX/clients/Acme");
  EXPECT_EQ(links::ensure_category_folder(services, alice, "Pro"), "Pro");
  EXPECT_THAT(server.uids("Pro"), IsEmpty());
  EXPECT_EQ(failure_of([&] { links::ensure_category_folder(services, alice, "  /  "); }),
            "catégorie sans nom");
}

TEST_F(CategoryFolders, AFolderMadeElsewhereIsUsedRatherThanMadeAgain) {
  deliver_many(1);
  make_on_server({"Achats"});
  server.session().create("Banque");
  links::file_in_category(services, alice, "INBOX", 1, category("Banque"));
  EXPECT_THAT(server.uids("Banque"), SizeIs(1));
}

TEST_F(CategoryFolders, AreReadEveryQuarterOfAnHourAndAFailureShowsWhenNothingCame) {
  category("Achats");
  category("Banque");
  make_on_server({"Achats", "Banque"});
  sync();
  server.session().remove("Achats");
  server.deliver({}, "Banque");

  clock.advance(900s);
  sync();
  EXPECT_EQ(stored_in("Banque"), 0);
  clock.advance(1s);
  EXPECT_THAT(sync().errors, IsEmpty());
  EXPECT_EQ(stored_in("Banque"), 1);
  clock.advance(901s);
  EXPECT_THAT(sync().errors, ElementsAre(StartsWith("dossiers des catégories : « Achats » : ")));
}

TEST_F(CategoryFolders, AreReadAgainAfterTheClockWasSetBack) {
  category("Banque");
  make_on_server({"Banque"});
  sync();
  server.deliver({}, "Banque");

  // As a clock put right from an hour ahead: the last reading seems to lie in the future.
  clock.advance(-1h);
  sync();
  EXPECT_EQ(stored_in("Banque"), 1);
}

TEST_F(CategoryFolders, OneMailGoesToACategoryAndBack) {
  deliver_many(1);
  fetch();
  EXPECT_EQ(failure_of([&] { links::file_in_category(services, alice, "INBOX", 1, "gone"); }),
            "catégorie introuvable");

  const std::string bank = category("Banque");
  links::file_in_category(services, alice, "INBOX", 1, bank);
  links::file_in_category(services, alice, "Banque", 1, bank);
  EXPECT_EQ(stored_in("Banque"), 1);
  links::file_in_category(services, alice, "Banque", 1, std::nullopt);
  EXPECT_EQ(stored_in("Banque"), 0);
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(2));
  // As a list shown before the mail left would still name it.
  EXPECT_EQ(failure_of([&] { links::file_in_category(services, alice, "Banque", 1, std::nullopt); }),
            "ce mail n'est plus sur le serveur : il a peut-être été déplacé ailleurs");
}

// Whether the user or the model chose the category, the mail that the user takes out of its folder stays in
// the inbox, with the rest of what the user chose for it.
TEST_F(CategoryFolders, MailTakenBackToTheInboxStaysThere) {
  deliver_many(2);
  const std::string bank = category("Banque");
  place(1, bank);
  store::save_triage(store, alice, 2,
                     {Category::newsletter, Importance::low, 0.9f, {}, ClassificationSource::llm, {}},
                     std::nullopt, {});
  store::save_ai_label(store, alice, 2, bank);
  links::set_folders_to_server(store, true);
  EXPECT_THAT(sync().errors, IsEmpty());
  EXPECT_THAT(server.uids("Banque"), SizeIs(2));

  for (uint32_t uid : server.uids("Banque"))
    links::file_in_category(services, alice, "Banque", uid, std::nullopt);
  clock.advance(901s);
  EXPECT_THAT(sync().errors, IsEmpty());
  EXPECT_THAT(server.uids("Banque"), IsEmpty());
  const std::vector<MailRow> rows = store::list_mail_rows(store, alice, "INBOX", 10);
  ASSERT_THAT(rows, SizeIs(2));
  for (const MailRow& row : rows) {
    EXPECT_EQ(row.folder_id, std::nullopt) << row.uid;
    EXPECT_EQ(assistant::bucket_of(row), Bucket::filed) << row.uid;
  }
}

TEST_F(CategoryFolders, MailSentBackFromTheBinBringsItsStarAlong) {
  server.deliver({.message_id = "1@x"});
  fetch();
  store::set_star(store, alice, std::nullopt, 1, true);
  filing::trash_messages(services, alice, {1}, {});

  links::file_in_category(services, alice, "Trash", 1, std::nullopt);
  fetch();
  EXPECT_THAT(server.uids("INBOX"), ElementsAre(2));
  EXPECT_TRUE(store::find_mail_row(store, alice, "INBOX", 2).value().starred);
}

// The server's side of the move of one inbox mail to `folder`.
Dialogue move(uint32_t uid, std::string_view folder, std::string_view answer) {
  return Dialogue{"C: CAPABILITY",
                  "S: * CAPABILITY MOVE",
                  "S: OK",
                  R"(C: SELECT "INBOX")",
                  "S: OK",
                  fmt::format("C: UID SEARCH UID {}", uid),
                  fmt::format("S: * SEARCH {}", uid),
                  "S: OK",
                  fmt::format(R"(C: UID MOVE {} "{}")", uid, folder),
                  std::string(answer),
                  "C: UNSELECT",
                  "S: OK"};
}

// Inbox mail 1 filed in « Clients » and 2 in « Dossiers », both folders of the peer's, which takes them.
void file_one_in_each(TestApp& app, const ImapPeer& peer) {
  store_account(app, peer.account());
  store::save_remote_folders(app.store, alice,
                             {{.path = "Clients", .name = "Clients", .delimiter = "/"},
                              {.path = "Dossiers", .name = "Dossiers", .delimiter = "/"}});
  uint32_t uid = 0;
  for (const char* category : {"Clients", "Dossiers"}) {
    store_mail(app.store, "INBOX", ++uid, true, {.account_id = alice});
    store::set_mail_choice(
        app.store, alice, uid,
        {.bucket = Bucket::filed, .folder_id = store::resolve_folder_path(app.store, category).id});
  }
  links::set_folders_to_server(app.store, true);
}

// The mail has gone to its folder: told of a failure, the user would file it again and be refused.
TEST(CategoryFolder, MovedIsAnsweredSoWhenItsFolderCannotBeReadBack) {
  using File = std::function<void(TestApp&, const std::string& category)>;
  const std::pair<std::string_view, File> commands[] = {
      {"file_filed_now",
       [](TestApp& app, const std::string&) { EXPECT_EQ(links::file_filed_now(app.services, alice), 1); }},
      {"file_in_category",
       [](TestApp& app, const std::string& category) {
         links::file_in_category(app.services, alice, "INBOX", 1, category);
       }},
  };
  for (const auto& [name, file] : commands) {
    ImapPeer peer(std::vector<Dialogue>{move(1, "Clients", "S: OK [COPYUID 7 1 5] done"),
                                        {R"(C: EXAMINE "Clients")", "S: NO not now"}});
    TestApp app;
    store_account(app, peer.account());
    store::save_remote_folders(app.store, alice, {{.path = "Clients", .name = "Clients", .delimiter = "/"}});
    const std::string clients = store::resolve_folder_path(app.store, "Clients").id;
    store_mail(app.store, "INBOX", 1, true, {.account_id = alice});
    store::set_mail_choice(app.store, alice, 1, {.bucket = Bucket::filed, .folder_id = clients});
    links::set_folders_to_server(app.store, true);

    EXPECT_NO_THROW(file(app, clients)) << name;
    EXPECT_THAT(store::local_uids(app.store, alice, "INBOX"), IsEmpty()) << name;
    peer.await_end();
  }
}

// A folder that the user may only read takes no mail, at every passage.
TEST(CategoryFolder, ThatTakesNoMailHoldsUpNoOtherCategory) {
  ImapPeer peer(std::vector<Dialogue>{move(1, "Clients", "S: NO [NOPERM] Permission denied"),
                                      move(2, "Dossiers", "S: OK")});
  TestApp app;
  file_one_in_each(app, peer);

  EXPECT_EQ(links::file_to_server_folders(app.services, alice), 1);
  EXPECT_THAT(store::local_uids(app.store, alice, "INBOX"), ElementsAre(1));
}

// A folder that the server lists only as the parent of others, such as one deleted while it held folders,
// cannot be made again, and needs not be opened to hold them.
TEST(CategoryFolder, UnderAFolderThatCannotBeOpenedTakesItsMail) {
  ImapPeer peer(move(1, "Travail/Clients", "S: OK"));
  TestApp app;
  store_account(app, peer.account());
  store::save_remote_folders(
      app.store, alice,
      {{.path = "Travail", .name = "Travail", .delimiter = "/", .selectable = false},
       {.path = "Travail/Clients", .name = "Clients", .parent = "Travail", .delimiter = "/"}});
  store_mail(app.store, "INBOX", 1, true, {.account_id = alice});
  store::set_mail_choice(
      app.store, alice, 1,
      {.bucket = Bucket::filed, .folder_id = store::resolve_folder_path(app.store, "Travail / Clients").id});
  links::set_folders_to_server(app.store, true);

  EXPECT_EQ(links::file_to_server_folders(app.services, alice), 1);
  peer.await_end();
}

// The mail that went before the server stopped is listed under its category at once, rather than once the
// folder is read at a later passage: whether the server refused the rest or left it unnamed.
TEST(CategoryFolder, MovedInPartShowsAtOnceTheMailThatWent) {
  auto chunk = [](std::string_view uids, std::string_view listed, std::string answer) {
    return Dialogue{fmt::format("C: UID SEARCH UID {}", uids), fmt::format("S: * SEARCH {}", listed), "S: OK",
                    fmt::format(R"(C: UID MOVE {} "Clients")", uids), std::move(answer)};
  };
  std::vector<std::string> newest;
  for (uint32_t uid = 2; uid <= 201; ++uid) newest.push_back(std::to_string(uid));
  const Dialogue unnamed = chunk("1:2", "1 2", "S: OK [COPYUID 7 1 5] done");
  const Dialogue refused =
      joined({chunk("2:201", text::join(newest, " "), "S: OK"), chunk("1", "1", "S: NO [OVERQUOTA] full")});

  const std::string mail = SampleMail{.subject = "Parti", .message_id = "5@x"}.raw();
  const Dialogue read_back{R"(C: EXAMINE "Clients")",
                           "S: * 1 EXISTS",
                           "S: * OK [UIDVALIDITY 7] .",
                           "S: OK",
                           "C: FETCH 1:1 (UID FLAGS)",
                           "S: * 1 FETCH (UID 5 FLAGS ())",
                           "S: OK",
                           "C: UID FETCH 5 (UID FLAGS BODY.PEEK[HEADER] BODY.PEEK[TEXT]<0.16384>)",
                           "S: * 1 FETCH (UID 5 FLAGS () BODY[HEADER] " + imap_literal(mail) + ")",
                           "S: OK"};

  for (const auto& [moves, inbox, failure] :
       {std::tuple(unnamed, 2U,
                   "erreur IMAP : le serveur n'a pas confirmé le déplacement de tous les mails dans "
                   "« Clients » : ceux qu'il n'a pas nommés sont restés dans « INBOX »"),
        std::tuple(refused, 201U, "(no failure)")}) {
    ImapPeer peer(std::vector<Dialogue>{
        joined({{"C: CAPABILITY", "S: * CAPABILITY MOVE", "S: OK", R"(C: SELECT "INBOX")", "S: OK"},
                moves,
                {"C: UNSELECT", "S: OK"}}),
        read_back});
    TestApp app;
    store_account(app, peer.account());
    store::save_remote_folders(app.store, alice, {{.path = "Clients", .name = "Clients", .delimiter = "/"}});
    const std::string clients = store::resolve_folder_path(app.store, "Clients").id;
    app.store.transaction([&] {
      for (uint32_t uid = 1; uid <= inbox; ++uid) {
        store_mail(app.store, "INBOX", uid, true, {.account_id = alice});
        store::set_mail_choice(app.store, alice, uid, {.bucket = Bucket::filed, .folder_id = clients});
      }
    });
    links::set_folders_to_server(app.store, true);

    EXPECT_EQ(failure_of([&] { links::file_filed_now(app.services, alice); }), failure);
    EXPECT_THAT(store::local_uids(app.store, alice, "Clients"), ElementsAre(5));
    peer.await_end();
  }
}

// So is the mail of the categories filed before the one at which the server stopped.
TEST(CategoryFolder, AStopAtOneCategoryShowsAtOnceTheMailOfThoseBefore) {
  const std::string mail = SampleMail{.subject = "Parti", .message_id = "5@x"}.raw();
  ImapPeer peer(std::vector<Dialogue>{
      move(1, "Clients", "S: OK [COPYUID 7 1 5] done"),
      move(2, "Dossiers", "S: NO [SERVERBUG] internal error"),
      {R"(C: EXAMINE "Clients")", "S: * 1 EXISTS", "S: * OK [UIDVALIDITY 7] .", "S: OK",
       "C: FETCH 1:1 (UID FLAGS)", "S: * 1 FETCH (UID 5 FLAGS ())", "S: OK",
       "C: UID FETCH 5 (UID FLAGS BODY.PEEK[HEADER] BODY.PEEK[TEXT]<0.16384>)",
       "S: * 1 FETCH (UID 5 FLAGS () BODY[HEADER] " + imap_literal(mail) + ")", "S: OK",
       R"(C: EXAMINE "Dossiers")", "S: NO not now"},
  });
  TestApp app;
  file_one_in_each(app, peer);

  EXPECT_THAT(failure_of([&] { links::file_filed_now(app.services, alice); }), HasSubstr("raté passager"));
  EXPECT_THAT(store::local_uids(app.store, alice, "INBOX"), ElementsAre(2));
  EXPECT_THAT(store::local_uids(app.store, alice, "Clients"), ElementsAre(5));
}

}  // namespace
}  // namespace plivet::test
