#include <future>

#include "app/mailbox/listings.hpp"
#include "app/mailbox/marks.hpp"
#include "app/mailbox/moves.hpp"
#include "app/mailbox/search.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/mirror/folders.hpp"
#include "app/store/decisions.hpp"
#include "app/store/folders.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

Uids uids_of(const std::vector<MailRow>& rows) {
  return mapped(rows, &MailRow::uid);
}

Uids stored(TestApp& app, std::string_view folder) {
  return imap::sorted_unique(uids_of(store::list_mail_rows(app.store, alice, folder, 100)));
}

void store_mail(TestApp& app, std::string_view folder, uint32_t uid) {
  test::store_mail(app.store, folder, uid, false, {.account_id = alice});
}

// Total and unseen.
std::pair<uint32_t, uint32_t> cached_counts(TestApp& app, std::string_view path) {
  RemoteFolders cached = store::load_remote_folders(app.store, alice);
  const RemoteFolder* folder = find_by(cached, &RemoteFolder::path, path);
  return {folder->total.value(), folder->unseen.value()};
}

TEST(Mailbox, MarksReachTheStoreAndTheServer) {
  MailApp app;
  for (int count = 0; count < 3; ++count) app.server.deliver({});
  mailbox::open_server_folder(app.services, alice, "INBOX", 50);
  EXPECT_THAT(app.server.uids("INBOX", "SEEN"), IsEmpty());

  // No mail has the UID 0, which the server would refuse along with the others.
  mailbox::mark_seen_many(app.services, alice, std::nullopt, {0, 1, 2}, true);
  mailbox::mark_seen(app.services, alice, "INBOX", 1, false);
  mailbox::mark_flagged(app.services, alice, std::nullopt, 0, true);
  mailbox::mark_flagged(app.services, alice, std::nullopt, 3, true);

  EXPECT_THAT(app.server.uids("INBOX", "SEEN"), ElementsAre(2));
  EXPECT_THAT(app.server.uids("INBOX", "FLAGGED"), ElementsAre(3));
  auto rows = json::read<std::vector<MailRow>>(mailbox::list_messages(app.store, alice, 50).text);
  EXPECT_THAT(uids_of(filtered(rows, &MailRow::seen)), ElementsAre(2));
  EXPECT_THAT(uids_of(filtered(rows, &MailRow::flagged)), ElementsAre(3));
}

TEST(Mailbox, AMarkOfMailFromAnotherNumberingMarksNothing) {
  MailApp app;
  app.server.deliver({});
  const uint32_t numbering = app.server.session().examine("INBOX").uid_validity;
  const std::vector<std::function<void()>> marks{
      [&] { mailbox::mark_seen(app.services, alice, std::nullopt, 1, true); },
      [&] { mailbox::mark_seen_many(app.services, alice, "INBOX", {1}, true); },
      [&] { mailbox::mark_flagged(app.services, alice, "INBOX", 1, true); },
  };

  // The server renumbered the folder after the list was read: UID 1 may be another mail now.
  store::save_folder_state(app.store, alice, "INBOX", {.uid_validity = numbering + 1, .last_uid = 1});
  for (const auto& mark : marks) {
    EXPECT_THAT(failure_of(mark), HasSubstr("le serveur a renuméroté ce dossier : Plivet n'y a rien changé"));
  }
  EXPECT_THAT(app.server.uids("INBOX", "OR SEEN FLAGGED"), IsEmpty());

  store::save_folder_state(app.store, alice, "INBOX", {.uid_validity = numbering, .last_uid = 1});
  for (const auto& mark : marks) mark();
  EXPECT_THAT(app.server.uids("INBOX", "SEEN FLAGGED"), ElementsAre(1));
}

TEST(Mailbox, AMarkIsTriedAgainOnceAfterAPassingFault) {
  TestApp app;
  const Dialogue hiccup{R"(C: SELECT "INBOX")", "S: NO System Error"};
  ImapPeer peer(std::vector<Dialogue>{hiccup, hiccup, {R"(C: SELECT "INBOX")", "S: NO gone"}});
  store_account(app, peer.account());
  store_mail(app, "INBOX", 7);
  auto marking = [&] { return failure_of([&] { mailbox::mark_seen(app.services, alice, {}, 7, true); }); };

  auto outcome = std::async(marking);
  app.clock.run_out(2s);
  EXPECT_EQ(outcome.get(), "le serveur mail a eu un raté passager, réessayez dans un instant");
  EXPECT_EQ(marking(), "erreur IMAP : NO gone");
  EXPECT_TRUE(store::find_mail_row(app.store, alice, "INBOX", 7)->seen);
}

TEST(Mailbox, AMoveKeepsRowsAndCountsInStep) {
  MailApp app;
  for (const char* flags : {"", "\\Seen", ""}) app.server.deliver({}, "INBOX", flags);
  mailbox::fetch_server_folders(app.services, alice);
  mailbox::open_server_folder(app.services, alice, "INBOX", 50);
  auto move_to = [&](std::string_view to) {
    return mailbox::move_messages_between_folders(app.services, alice, "INBOX", {2, 1}, to);
  };

  EXPECT_EQ(failure_of([&] { move_to("INBOX"); }), "le dossier de départ et celui d'arrivée sont les mêmes");
  EXPECT_THAT(failure_of([&] { move_to("Nowhere"); }), StartsWith("erreur IMAP : NO [TRYCREATE]"));
  EXPECT_THAT(stored(app, "INBOX"), SizeIs(3));

  EXPECT_EQ(move_to(archive_folder), 2);
  EXPECT_THAT(app.server.uids("INBOX"), ElementsAre(3));
  EXPECT_THAT(app.server.uids(archive_folder), SizeIs(2));
  EXPECT_THAT(stored(app, "INBOX"), ElementsAre(3));
  EXPECT_EQ(cached_counts(app, "INBOX"), std::pair(1u, 1u));
  EXPECT_EQ(cached_counts(app, archive_folder), std::pair(2u, 1u));
}

TEST(Mailbox, AMoveRefusedAfterItsFirstChunkLeavesTheStoreAsTheServerIs) {
  Uids first;
  for (uint32_t uid = 1; uid <= 200; ++uid) first.push_back(uid);
  Uids uids = first;
  uids.push_back(201);
  // The first 200 go; the server refuses the rest.
  ImapPeer peer(
      {"C: CAPABILITY", "S: * CAPABILITY MOVE", "S: OK", R"(C: SELECT "INBOX")", "S: OK",
       "C: UID SEARCH UID 1:200",
       "S: * SEARCH " + text::join(mapped(first, [](uint32_t uid) { return std::to_string(uid); }), " "),
       "S: OK", R"(C: UID MOVE 1:200 "Archive")", "S: OK", "C: UID SEARCH UID 201", "S: BAD refused",
       "C: UNSELECT", "S: OK"});
  TestApp app;
  store_account(app, peer.account());
  store::save_remote_folders(
      app.store, alice,
      {{.path = "INBOX", .unseen = 201, .total = 201}, {.path = "Archive", .unseen = 0, .total = 0}});
  for (uint32_t uid : uids) store_mail(app, "INBOX", uid);

  EXPECT_THAT(failure_of([&] {
                mailbox::move_messages_between_folders(app.services, alice, "INBOX", uids, "Archive");
              }),
              StartsWith("erreur IMAP : BAD"));
  EXPECT_THAT(stored(app, "INBOX"), ElementsAre(201));
  EXPECT_EQ(cached_counts(app, "INBOX"), std::pair(1u, 1u));
  EXPECT_EQ(cached_counts(app, "Archive"), std::pair(200u, 200u));
}

TEST(Mailbox, AConnectionCutInMidMoveLosesNothing) {
  const std::pair<Dialogue, std::string> cases[] = {
      {{"C: CAPABILITY", "S: * CAPABILITY MOVE", "S: OK", "C: SELECT ...", "S: OK", "C: UID SEARCH ...",
        "S: * SEARCH 7", "S: OK", "C: UID MOVE ...", "HANG UP"},
       "erreur IMAP : connexion fermée par le serveur"},
      {{"C: CAPABILITY", "S: * CAPABILITY UIDPLUS", "S: OK", "C: SELECT ...", "S: OK", "C: UID SEARCH ...",
        "S: * SEARCH 7", "S: OK", "C: UID COPY ...", "S: OK", "C: UID STORE ...", "HANG UP"},
       "erreur IMAP : les mails ont été copiés dans « Trash » mais sont restés dans « INBOX »"},
  };
  for (const auto& [dialogue, sentence] : cases) {
    TestApp app;
    ImapPeer peer(dialogue);
    store_account(app, peer.account());
    store_mail(app, "INBOX", 7);
    EXPECT_THAT(failure_of([&] {
                  mailbox::move_messages_between_folders(app.services, alice, "INBOX", {7}, "Trash");
                }),
                StartsWith(sentence));
    EXPECT_THAT(stored(app, "INBOX"), ElementsAre(7));
  }
}

TEST(Mailbox, AMoveOfMailFromAnotherNumberingMovesNothing) {
  const Dialogue opening{"C: CAPABILITY",
                         "S: * CAPABILITY MOVE",
                         "S: OK",
                         R"(C: SELECT "INBOX")",
                         "S: * OK [UIDVALIDITY 9] UIDs valid",
                         "S: OK"};
  Dialogue moving = opening;
  append(moving, Dialogue{"C: UID SEARCH UID 7", "S: * SEARCH 7", "S: OK", R"(C: UID MOVE 7 "Trash")",
                          "S: OK", "C: UNSELECT", "S: OK"});
  Dialogue refused = opening;
  append(refused, Dialogue{"C: UNSELECT", "S: OK"});
  TestApp app;
  ImapPeer peer(std::vector<Dialogue>{refused, moving});
  store_account(app, peer.account());
  store_mail(app, "INBOX", 7);
  auto move = [&] {
    return mailbox::move_messages_between_folders(app.services, alice, "INBOX", {7}, "Trash");
  };

  // The server renumbered the folder after the list was read: UID 7 may be another mail now.
  store::save_folder_state(app.store, alice, "INBOX", {.uid_validity = 8, .last_uid = 7});
  EXPECT_THAT(failure_of(move), HasSubstr("le serveur a renuméroté ce dossier : Plivet n'y a rien changé"));
  EXPECT_THAT(stored(app, "INBOX"), ElementsAre(7));
  store::save_folder_state(app.store, alice, "INBOX", {.uid_validity = 9, .last_uid = 7});
  EXPECT_EQ(move(), 1);
}

TEST(Mailbox, ASearchFindsAccentsAndReplacesTheOneBefore) {
  MailApp app;
  for (const char* body : {"facture de l'été", "devis", "facture d'hiver", "dernière facture"}) {
    app.server.deliver({.body = body});
  }
  auto search = [&](std::string_view query, uint32_t limit) {
    return mailbox::search_server_messages(app.services, alice, std::nullopt, query, limit);
  };

  mailbox::SearchResult result = search("facture", 2);
  EXPECT_EQ(result.folder, "INBOX");
  EXPECT_THAT(uids_of(result.rows), ElementsAre(4, 3));
  EXPECT_THAT(uids_of(search("facture été", 40).rows), ElementsAre(1));
  EXPECT_THAT(stored(app, "recherche:INBOX"), ElementsAre(1));
  EXPECT_THAT(stored(app, "INBOX"), IsEmpty());
  EXPECT_THAT(app.server.uids("INBOX", "SEEN"), IsEmpty());
}

TEST(Mailbox, GmailIsSearchedInAllMail) {
  TestApp app;
  ImapPeer peer({R"(C: EXAMINE "[Gmail]/Tous")", "S: OK", R"(C: UID SEARCH X-GM-RAW "from:paul")",
                 "S: * SEARCH", "S: OK"});
  store_account(app, peer.account("imap.gmail.com"));
  store::save_remote_folders(app.store, alice, {{.path = "[Gmail]/Tous", .role = FolderRole::all}});
  EXPECT_EQ(json::write(mailbox::search_server_messages(app.services, alice, "Pro", "from:paul", 40)),
            R"({"folder":"[Gmail]/Tous","rows":[]})");
}

TEST(Mailbox, AWholeAccountSearchWhereNoFolderOpensSaysWhy) {
  TestApp app;
  ImapPeer peer({R"(C: LIST "" *)", R"(S: * LIST (\HasNoChildren \All) "/" "[Gmail]/Tous")", "S: OK",
                 R"(C: EXAMINE "[Gmail]/Tous")", "S: NO [UNAVAILABLE] boîte indisponible"});
  store_account(app, peer.account("imap.gmail.com"));
  EXPECT_EQ(failure_of([&] { mailbox::search_whole_account(app.services, alice, "paul", 40); }),
            "le serveur mail a eu un raté passager, réessayez dans un instant");
}

// It is resumed from what is stored, whether it was listed or found.
TEST(Mailbox, ALongDraftIsStoredWhole) {
  MailApp app;
  std::string body;
  for (int line = 0; line < 2000; ++line) body += "Une longue lettre.\r\n";
  app.server.deliver({.body = body + "Fin"}, "Drafts");
  mailbox::fetch_server_folders(app.services, alice);
  EXPECT_THAT(mailbox::open_server_folder(app.services, alice, "Drafts", 50).at(0).email.body_text,
              HasSubstr("Fin"));
  EXPECT_THAT(
      mailbox::search_server_messages(app.services, alice, "Drafts", "lettre", 40).rows.at(0).email.body_text,
      HasSubstr("Fin"));
}

// Sent mail, which the sync keeps whole, is read in the inbox's conversations: the previews that listing or
// searching its folder fetches bring its flag and leave its text.
TEST(Mailbox, ListingOrSearchingSentKeepsItsMailWhole) {
  MailApp app;
  std::string body;
  for (int line = 0; line < 2000; ++line) body += "Une longue lettre.\r\n";
  app.server.deliver({.body = body + "Fin"}, "Sent");
  auto whole = [](const MailRow& row) { return row.email.body_text.ends_with("Fin"); };
  ASSERT_TRUE(whole(mailbox::list_sent(app.services, alice, 50).at(0)));

  imap::mark_in_folder(app.server.session(), "Sent", {1}, imap::Mark::seen, false);
  mailbox::fetch_server_folders(app.services, alice);
  MailRow opened = mailbox::open_server_folder(app.services, alice, "Sent", 50).at(0);
  EXPECT_TRUE(whole(opened));
  EXPECT_FALSE(opened.seen);
  EXPECT_TRUE(whole(mailbox::search_server_messages(app.services, alice, "Sent", "lettre", 40).rows.at(0)));
  EXPECT_TRUE(whole(mailbox::list_sent(app.services, alice, 50).at(0)));
}

// A passage fetches again no sent mail that it has: one that the window lists or finds before it does must
// not stay its first 16 KiB in the conversations, nor in the reader opened from the search, which reads the
// hit's own copy.
TEST(Mailbox, SentMailListedOrFoundBeforeAPassageIsKeptWhole) {
  MailApp app;
  std::string body;
  for (int line = 0; line < 2000; ++line) body += "Une longue lettre.\r\n";
  mailbox::list_sent(app.services, alice, 50);
  mailbox::fetch_server_folders(app.services, alice);
  const std::pair<std::string, std::function<MailRow()>> ways[] = {
      {"listed", [&] { return mailbox::open_server_folder(app.services, alice, "Sent", 50).at(0); }},
      {"found",
       [&] { return mailbox::search_server_messages(app.services, alice, "Sent", "lettre", 40).rows.at(0); }},
  };
  auto whole = [](const MailRow& row) { return row.email.body_text.ends_with("Fin"); };
  uint32_t uid = 0;
  for (const auto& [way, see] : ways) {
    SCOPED_TRACE(way);
    app.server.deliver({.body = body + "Fin"}, "Sent");
    ++uid;
    EXPECT_TRUE(whole(see()));
    sync::sync_sent_folder(app.services, app.server.session(), alice, "Sent", 100);
    EXPECT_TRUE(whole(store::find_mail_row(app.store, alice, "Sent", uid).value()));
  }
  EXPECT_TRUE(whole(store::find_mail_row(app.store, alice, search_label("Sent"), uid).value()));
}

// One's own sent mail found by a search reads whole, from the search as in a reply to it, in the folder of
// sent mail and on Gmail, which searches the folder of all mail and says which of its hits were sent. It is
// fetched whole once for the numbering the folder has, and a copy kept before, which may be cut, is not taken
// for a whole one.
TEST(Mailbox, SentMailFoundReadsWholeAndIsFetchedWholeOnce) {
  std::string letter = "From: alice@example.test\r\nTo: bob@example.test\r\nSubject: Lettre\r\n\r\n";
  for (int line = 0; line < 2000; ++line) letter += "Une longue lettre.\r\n";
  letter += "Fin\r\n";
  const std::string whole_letter = "S: * 1 FETCH (UID 7 FLAGS (\\Seen) BODY[] " + imap_literal(letter) + ")";
  const std::string other = "S: * 2 FETCH (UID 8 FLAGS () BODY[HEADER] " +
                            imap_literal("From: paul@client.example\r\nSubject: Autre\r\n\r\n") +
                            " BODY[TEXT]<0> " + imap_literal("Une lettre de Paul.\r\n") + ")";
  struct Server {
    std::string host, folder;
    FolderRole role;
    Dialogue search;  // from the folder's opening to the sent mail among the hits
    Dialogue others;  // the fetch of the hits that were not sent
  };
  const Server servers[] = {
      {"imap.example.test",
       "Sent",
       FolderRole::sent,
       {R"(C: UID SEARCH TEXT "lettre")", "S: * SEARCH 7", "S: OK"}},
      {"imap.gmail.com",
       "[Gmail]/Tous",
       FolderRole::all,
       {R"(C: UID SEARCH X-GM-RAW "lettre")", "S: * SEARCH 7 8", "S: OK",
        R"(C: UID SEARCH UID 7:8 X-GM-RAW "in:sent")", "S: * SEARCH 7", "S: OK"},
       {"C: UID FETCH 8 (UID FLAGS BODY.PEEK[HEADER] BODY.PEEK[TEXT]<0.16384>)", other, "S: OK"}},
  };
  for (const Server& server : servers) {
    SCOPED_TRACE(server.host);
    auto found = [&](int numbering, const Dialogue& fetch) {
      Dialogue dialogue{R"(C: EXAMINE ")" + server.folder + R"(")",
                        fmt::format("S: * OK [UIDVALIDITY {}] .", numbering), "S: OK"};
      append(dialogue, server.search);
      append(dialogue, fetch);
      append(dialogue, server.others);
      return dialogue;
    };
    const Dialogue fetched_whole{"C: UID FETCH 7 (UID FLAGS BODY.PEEK[])", whole_letter, "S: OK"};
    ImapPeer peer(std::vector<Dialogue>{
        found(3, fetched_whole),
        found(3, {"C: UID FETCH 7 (UID FLAGS)", "S: * 1 FETCH (UID 7 FLAGS ())", "S: OK"}),
        found(4, fetched_whole),
    });
    TestApp app;
    store_account(app, peer.account(server.host));
    store::save_remote_folders(app.store, alice, {{.path = server.folder, .role = server.role}});
    test::store_mail(app.store, search_label(server.folder), 7, true,
                     {.account_id = alice, .subject = "Lettre", .body_text = "Une longue lettre."});

    for (bool seen : {true, false, true}) {
      const std::vector<MailRow> rows =
          mailbox::search_server_messages(app.services, alice, server.folder, "lettre", 40).rows;
      const MailRow* hit = find_by(rows, &MailRow::uid, 7u);
      ASSERT_TRUE(hit);
      EXPECT_EQ(hit->seen, seen);
      EXPECT_THAT(hit->email.body_text, testing::EndsWith("Fin"));
      EXPECT_THAT(store::load_stored_mail(app.store, alice, server.folder, 7).email.body_text,
                  testing::EndsWith("Fin"));
    }
    peer.await_end();
  }
}

// A hit kept as a preview while it was not sent mail reads whole once it is: on Gmail once it bears the label
// of sent mail, elsewhere once its folder is known as the one of sent mail. It is fetched whole once.
TEST(Mailbox, AHitKeptAsAPreviewIsFetchedWholeOnceItIsSentMail) {
  std::string text;
  for (int line = 0; line < 2000; ++line) text += "Une longue lettre.\r\n";
  const std::string header = "From: alice@example.test\r\nSubject: Lettre\r\n\r\n";
  const std::string preview = "S: * 1 FETCH (UID 7 FLAGS () BODY[HEADER] " + imap_literal(header) +
                              " BODY[TEXT]<0> " + imap_literal(text.substr(0, 16384)) + ")";
  const std::string whole =
      "S: * 1 FETCH (UID 7 FLAGS () BODY[] " + imap_literal(header + text + "Fin\r\n") + ")";
  struct Server {
    std::string host, folder;
    Dialogue search;          // the hit found
    Dialogue sent, not_sent;  // what the server says of it being sent mail, if anything
  };
  const Server servers[] = {
      {"imap.example.test", "Envoy&AOk-s", {R"(C: UID SEARCH TEXT "lettre")", "S: * SEARCH 7", "S: OK"}},
      {"imap.gmail.com",
       "[Gmail]/Tous",
       {R"(C: UID SEARCH X-GM-RAW "lettre")", "S: * SEARCH 7", "S: OK"},
       {R"(C: UID SEARCH UID 7 X-GM-RAW "in:sent")", "S: * SEARCH 7", "S: OK"},
       {R"(C: UID SEARCH UID 7 X-GM-RAW "in:sent")", "S: * SEARCH", "S: OK"}},
  };
  for (const Server& server : servers) {
    SCOPED_TRACE(server.host);
    auto found = [&](const Dialogue& sent, const Dialogue& fetch) {
      Dialogue dialogue{R"(C: EXAMINE ")" + server.folder + R"(")", "S: * OK [UIDVALIDITY 3] .", "S: OK"};
      for (const Dialogue& part : {server.search, sent, fetch}) append(dialogue, part);
      return dialogue;
    };
    ImapPeer peer(std::vector<Dialogue>{
        found(server.not_sent,
              {"C: UID FETCH 7 (UID FLAGS BODY.PEEK[HEADER] BODY.PEEK[TEXT]<0.16384>)", preview, "S: OK"}),
        found(server.sent, {"C: UID FETCH 7 (UID FLAGS BODY.PEEK[])", whole, "S: OK"}),
        found(server.sent, {"C: UID FETCH 7 (UID FLAGS)", "S: * 1 FETCH (UID 7 FLAGS ())", "S: OK"}),
    });
    TestApp app;
    store_account(app, peer.account(server.host));
    const bool gmail = server.host == "imap.gmail.com";
    store::save_remote_folders(
        app.store, alice,
        {{.path = server.folder, .role = gmail ? FolderRole::all : std::optional<FolderRole>()}});
    auto search = [&] {
      return mailbox::search_server_messages(app.services, alice, server.folder, "lettre", 40).rows.at(0);
    };

    EXPECT_THAT(search().email.body_text, Not(HasSubstr("Fin")));
    // The server has since marked the folder as the one of sent mail.
    if (!gmail)
      store::save_remote_folders(app.store, alice, {{.path = server.folder, .role = FolderRole::sent}});
    for (int time = 0; time < 2; ++time) EXPECT_THAT(search().email.body_text, testing::EndsWith("Fin"));
    peer.await_end();
  }
}

// Gmail numbers its folder of sent mail apart from the one that a search opens: what it stores of a sent mail
// found is found by its Message-ID, and not fetched again.
TEST(Mailbox, GmailFindsTheSentMailThatItStoresAlready) {
  const std::string sent = "[Gmail]/Envoy&AOk-s";
  const std::string header = "From: alice@example.test\r\nMessage-ID: <lettre@example.test>\r\n\r\n";
  ImapPeer peer({R"(C: EXAMINE "[Gmail]/Tous")", "S: OK", R"(C: UID SEARCH X-GM-RAW "lettre")",
                 "S: * SEARCH 7", "S: OK", R"(C: UID SEARCH UID 7 X-GM-RAW "in:sent")", "S: * SEARCH 7",
                 "S: OK", "C: UID FETCH 7 (UID FLAGS BODY.PEEK[HEADER])",
                 "S: * 1 FETCH (UID 7 FLAGS () BODY[HEADER] " + imap_literal(header) + ")", "S: OK"});
  TestApp app;
  store_account(app, peer.account("imap.gmail.com"));
  store::save_remote_folders(
      app.store, alice,
      {{.path = "[Gmail]/Tous", .role = FolderRole::all}, {.path = sent, .role = FolderRole::sent}});
  store::set_setting(app.store, store::keys::sent_folder(alice), sent);
  test::store_mail(app.store, sent, 3, true,
                   {.account_id = alice,
                    .message_id = "lettre@example.test",
                    .from = {.email = alice},
                    .body_text = "Toute la lettre."});

  const MailRow hit =
      mailbox::search_server_messages(app.services, alice, std::nullopt, "lettre", 40).rows.at(0);
  EXPECT_EQ(hit.email.body_text, "Toute la lettre.");
  EXPECT_FALSE(hit.seen);
  EXPECT_EQ(store::load_stored_mail(app.store, alice, "[Gmail]/Tous", 7).email.body_text, "Toute la lettre.");
}

TEST(Mailbox, OpeningAFolderForgetsOnlyWhatItSawLeave) {
  MailApp app;
  for (int count = 0; count < 4; ++count) app.server.deliver({}, "Junk");
  auto open = [&](std::string_view path, uint32_t limit) {
    mailbox::open_server_folder(app.services, alice, path, limit);
    return stored(app, path);
  };
  auto move_away = [&](const Uids& uids) {
    imap::move_messages(app.server.session(), "Junk", uids, "Trash");
  };

  EXPECT_THAT(open("Junk", 50), ElementsAre(1, 2, 3, 4));
  move_away({1, 4});
  EXPECT_THAT(open("Junk", 0), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(open("Junk", 1), ElementsAre(1, 2, 3));
  EXPECT_THAT(open("Junk", 2), ElementsAre(2, 3));
  move_away({2, 3});
  EXPECT_THAT(open("Junk", 2), IsEmpty());

  store_mail(app, "INBOX", 9);
  EXPECT_THAT(open("INBOX", 50), ElementsAre(9));
}

// A folder deleted and made again, or renumbered by its server, gives its UIDs to other mails.
TEST(Mailbox, SearchingOrOpeningARenumberedFolderLeavesNothingPointingAtAnotherMail) {
  MailApp app;
  app.server.deliver({.subject = "Un autre mail"}, "Junk");
  store::save_folder_state(app.store, alice, "Junk", {.uid_validity = 1, .last_uid = 1});
  test::store_mail(app.store, "Junk", 1, false, {.account_id = alice, .subject = "L'ancien"});
  store::set_star(app.store, alice, "Junk", 1, true);
  store::mark_replied(app.store, alice, "Junk", 1);
  app.store.execute(R"(INSERT INTO scheduled_sends (account_id, send_at, job, recipients, subject, preview)
                       VALUES (?1, '', '{"kind":"reply","folder":"Junk","uid":1,"body":"Oui"}', '', '', ''))",
                    alice);

  EXPECT_EQ(
      mailbox::search_server_messages(app.services, alice, "Junk", "autre", 40).rows.at(0).email.subject,
      "Un autre mail");
  MailRow row = mailbox::open_server_folder(app.services, alice, "Junk", 50).at(0);
  EXPECT_EQ(row.email.subject, "Un autre mail");
  EXPECT_FALSE(row.starred || row.replied);
  // The reply would have gone to the sender of the other mail.
  EXPECT_THAT(app.store.query<std::string>("SELECT job FROM scheduled_sends WHERE error NOT NULL"),
              ElementsAre(R"({"kind":"reply","folder":"Junk","uid":0,"body":"Oui"})"));

  // Its first opening is what a later renumbering is told by.
  mailbox::open_server_folder(app.services, alice, "Trash", 50);
  EXPECT_TRUE(store::folder_state(app.store, alice, "Trash"));
}

TEST(Mailbox, AnEmptyAnswerFromAFullFolderForgetsNothing) {
  TestApp app;
  ImapPeer peer({R"(C: EXAMINE "Pro")", "S: * 120 EXISTS", "S: OK", "C: FETCH 71:120 ...", "S: OK"});
  store_account(app, peer.account());
  store_mail(app, "Pro", 7);
  EXPECT_THAT(uids_of(mailbox::open_server_folder(app.services, alice, "Pro", 50)), ElementsAre(7));
}

TEST(Mailbox, MailOfALinkedFolderIsListedAsFiled) {
  TestApp app;
  store::save_account(app.store, {.id = alice});
  LocalFolder category = store::create_folder(app.store, "Factures", std::nullopt);
  store::save_remote_folders(app.store, alice,
                             {{.path = "Factures", .name = "Factures"}, {.path = "B", .name = "B"}});
  store_mail(app, "INBOX", 1);
  store_mail(app, "Factures", 2);
  store_mail(app, "B", 3);

  auto rows = json::read<std::vector<MailRow>>(mailbox::list_messages(app.store, alice, 50).text);
  ASSERT_THAT(uids_of(rows), ElementsAre(1, 2));
  EXPECT_EQ(rows[1].folder, "Factures");
  EXPECT_EQ(rows[1].folder_id, category.id);
  EXPECT_EQ(rows[1].forced_bucket, Bucket::filed);
  EXPECT_EQ(rows[1].forced_by, ForcedBy::folder);
}

TEST(Mailbox, SentMailIsFetchedOnlyTheFirstTime) {
  MailApp app;
  app.server.deliver({}, "Sent");
  EXPECT_THAT(uids_of(mailbox::list_sent(app.services, alice, 50)), ElementsAre(1));
  app.server.deliver({}, "Sent");
  EXPECT_THAT(uids_of(mailbox::list_sent(app.services, alice, 50)), ElementsAre(1));
}

TEST(Mailbox, ALiveListingRefreshesTheCountsItCanKnow) {
  MailApp app;
  mailbox::fetch_server_folders(app.services, alice);
  for (const char* flags : {"", "\\Seen", ""}) app.server.deliver({}, "INBOX", flags);

  EXPECT_THAT(mapped(mailbox::list_server_messages(app.services, alice, "INBOX", 2), &ParsedMail::uid),
              ElementsAre(3, 2));
  EXPECT_EQ(cached_counts(app, "INBOX"), std::pair(3u, 0u));
  mailbox::list_server_messages(app.services, alice, "INBOX", 3);
  EXPECT_EQ(cached_counts(app, "INBOX"), std::pair(3u, 2u));
  EXPECT_THAT(stored(app, "INBOX"), IsEmpty());
}

}  // namespace
}  // namespace plivet::test
