#include <fmt/format.h>

#include <future>
#include <numeric>

#include "base/lists.hpp"
#include "mail/imap/connect.hpp"
#include "mail/imap/operations.hpp"
#include "mail/imap/search.hpp"
#include "support/imap_peer.hpp"
#include "support/line_peer.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

class Imap : public testing::Test {
 protected:
  ImapSession connect(const AccountConfig& account) {
    return imap::connect_with_timeout(account, Credentials::password("secret"), deadline);
  }
  ImapSession connect(const ImapPeer& peer) { return connect(peer.account()); }
  ImapSession connect(const LinePeer& server) {
    return connect(AccountConfig{.username = "alice", .imap = {"imap.example.test", server.port()}});
  }

  FakeClock clock;
  Deadline deadline{clock};
};

// The server's side of the greeting and the LOGIN, for a peer that plays the rest itself.
void sign_in(PeerConnection& client) {
  client.start_tls();
  client.write("* OK ready\r\n");
  client.read_line();
  client.write("1 OK signed in\r\n");
}

Uids first_uids(std::size_t count) {
  Uids uids(count);
  std::iota(uids.begin(), uids.end(), 1);
  return uids;
}

TEST(ImapSyntax, WritesUidSetsAsRanges) {
  EXPECT_EQ(imap::uid_set({7, 3, 4, 5, 5, 9, 10}), "3:5,7,9:10");
  EXPECT_EQ(imap::uid_set({UINT32_MAX, 1}), "1,4294967295");
}

TEST_F(Imap, NoFolderNameOrQueryCanRunACommand) {
  ImapPeer peer({R"(C: CREATE "a\"b\\")", "S: OK"});
  ImapSession session = connect(peer);
  for (std::string name : {std::string("x\r\n9 DELETE INBOX"), std::string("x\ny"), std::string("x\0y", 3)}) {
    const std::function<void()> uses[] = {
        [&] { session.create(name); },          [&] { session.rename("a", name); },
        [&] { session.remove(name); },          [&] { session.examine(name); },
        [&] { session.status(name); },          [&] { session.uid_move({1}, name); },
        [&] { session.append(name, "", "x"); },
    };
    for (const auto& use : uses) EXPECT_THAT(failure_of(use), HasSubstr("saut de ligne"));
  }
  session.create(R"(a"b\)");
}

TEST_F(Imap, ListsFoldersWithRolesAndTheCountsItCanGet) {
  ImapPeer peer({
      R"(C: LIST "" *)",
      R"(S: * LIST (\HasNoChildren) "/" INBOX)",
      R"(S: * LIST (\HasChildren \Unmarked \Noselect) "/" "[Gmail]")",
      R"(S: * LIST (\HasNoChildren \All \Trash) "/" "[Gmail]/Tous")",
      R"(S: * LIST (\IMPORTANT) "/" )" + imap_literal("[Gmail]/Imp"),
      // Cut at its NUL, the name would be that of another folder.
      R"(S: * LIST (\HasNoChildren) "/" )" + imap_literal(std::string_view("[Gmail]/Imp\0rtant", 18)),
      R"(S: * LIST (\Importante \Inbox) NIL Flat)",
      "S: OK",
      R"(C: STATUS "INBOX" (MESSAGES UNSEEN))",
      "S: NO busy",
      R"(C: STATUS "[Gmail]/Imp" (MESSAGES UNSEEN))",
      "S: * STATUS nonsense",
      "S: OK",
      R"(C: STATUS "[Gmail]/Tous" (MESSAGES UNSEEN))",
      R"(S: * STATUS "[Gmail]/Tous" (MESSAGES 12 UNSEEN 3))",
      "S: OK",
      R"(C: STATUS "Flat" (MESSAGES UNSEEN))",
      "S: * STATUS Flat ()",
      "S: OK",
  });
  ImapSession session = connect(peer);
  EXPECT_EQ(imap::list_folders_with_status(session, true),
            (RemoteFolders{
                {"INBOX", "INBOX", {}, "/", FolderRole::inbox},
                {"[Gmail]/Imp", "Imp", "[Gmail]", "/", FolderRole::important},
                {"[Gmail]/Tous", "Tous", "[Gmail]", "/", FolderRole::all, true, 3, 12},
                {"[Gmail]", "[Gmail]", {}, "/", {}, false},
                {.path = "Flat", .name = "Flat", .total = 0},
            }));
}

TEST_F(Imap, PassesOnOnlyTheMailsAskedFor) {
  ImapPeer peer({
      "C: FETCH 8:11 (UID FLAGS BODY.PEEK[HEADER] BODY.PEEK[TEXT]<0.16384>)",
      "S: * 2 FETCH (UID 2 FLAGS () BODY[HEADER] \"old\")",
      R"(S: * 8 FETCH (BODY[TEXT]<0> "b" BODY[HEADER] )" + imap_literal("a\r\n2 OK\r\n") +
          R"( UID 80 FLAGS (\Seen x)))",
      R"(S: * 9 FETCH (UID 90 FLAGS (\Answered) RFC822.HEADER "c" BODY[TEXT]<0> NIL))",
      R"(S: * 10 FETCH (UID 100 FLAGS (\Seen)))",
      R"(S: * 11 FETCH (BODY[HEADER] "no uid"))",
      R"(S: * 9 FETCH (UID 90 FLAGS () BODY[HEADER] "again"))",
      "S: OK",
      "C: UID FETCH 90 (UID FLAGS BODY.PEEK[])",
      R"(S: * 8 FETCH (UID 80 BODY[] "someone else's"))",
      "S: OK",
      "C: UID FETCH 90 (UID FLAGS BODY.PEEK[])",
      R"(S: * 9 FETCH (UID 90 BODY[] "c"))",
      R"(S: * 9 FETCH (UID 90 BODY[] "c"))",
      "S: OK",
  });
  ImapSession session = connect(peer);
  std::vector<std::tuple<uint32_t, bool, std::string>> mails;
  session.fetch({8, 11}, imap::Fetch::preview,
                [&](FetchedMail mail) { mails.emplace_back(mail.uid, mail.seen, mail.raw); });
  EXPECT_THAT(mails, ElementsAre(std::tuple(80, true, "a\r\n2 OK\r\nb"), std::tuple(90, false, "c")));
  EXPECT_THAT(imap::fetch_mails(session, {90}, imap::Fetch::whole), IsEmpty());
  EXPECT_THAT(imap::fetch_mails(session, {90}, imap::Fetch::whole), SizeIs(1));
}

// A text shorter than the limit came whole, and may end in any byte.
TEST_F(Imap, TellsAPreviewCutAtTheLimitFromAWholeText) {
  const std::string text(imap::preview_length, 'x');
  auto answer = [](int uid, std::string_view text) {
    return fmt::format("S: * {0} FETCH (UID {0} FLAGS () BODY[HEADER] \"h\" BODY[TEXT]<0> {1})", uid,
                       imap_literal(text));
  };
  ImapPeer peer({"C: UID FETCH 1:2 (UID FLAGS BODY.PEEK[HEADER] BODY.PEEK[TEXT]<0.16384>)", answer(1, text),
                 answer(2, text.substr(1)), "S: OK"});
  ImapSession session = connect(peer);
  EXPECT_THAT(mapped(imap::fetch_mails(session, {1, 2}, imap::Fetch::preview), &FetchedMail::cut),
              ElementsAre(false, true));
}

// A bin emptied after thousands of mails came in asks for them all: runs keep the command short.
TEST_F(Imap, AsksForMailsByRunsOfUids) {
  ImapPeer peer({"C: UID FETCH 1:3,5,9:10 (UID FLAGS)", R"(S: * 4 FETCH (UID 5 FLAGS ()))", "S: OK"});
  ImapSession session = connect(peer);
  EXPECT_THAT(imap::fetch_mails(session, {10, 5, 1, 2, 3, 9, 2}, imap::Fetch::flags), SizeIs(1));
}

TEST_F(Imap, IgnoresWhateverTheServerSaysUnasked) {
  const Dialogue chatter{"S: * OK",
                         "S: * NO",
                         "S: * OK [ODD] 5\" {3}",
                         "S: * XAPPLEPUSHSERVICE ready",
                         R"(S: * FLAGS (\Seen [odd] é))",
                         R"(S: * 2 FETCH (FLAGS (\Seen) X-UNKNOWN (1 2)))"};
  Dialogue dialogue{R"(C: EXAMINE "INBOX")", "S: * 3 EXISTS", "S: * OK [UIDVALIDITY 7]"};
  append(dialogue, chatter);
  append(dialogue, {"S: * OK [UIDNEXT 31] \"next", "S: OK", "C: FETCH 3:3 (UID FLAGS)"});
  append(dialogue, chatter);
  append(dialogue, {"S: * 3 FETCH (UID 30 FLAGS () MODSEQ (12))", "S: OK", "C: UID FETCH 30 ..."});
  append(dialogue, chatter);
  append(dialogue,
         {R"(S: * 3 FETCH (UID 30 X-UNKNOWN 1))", R"x(S: * 3 FETCH (UID 30 BODY[] "a\":-)"))x", "S: OK"});
  ImapPeer peer(dialogue);
  ImapSession session = connect(peer);

  EXPECT_THAT(session.examine("INBOX"), testing::FieldsAre(3, 7, 31));
  Uids listed;
  session.fetch({3, 3}, imap::Fetch::flags, [&](const FetchedMail& mail) { listed.push_back(mail.uid); });
  EXPECT_THAT(listed, ElementsAre(30));
  EXPECT_THAT(imap::fetch_mails(session, {30}, imap::Fetch::whole),
              ElementsAre(testing::FieldsAre(30, false, "a\":-)", false)));
}

TEST_F(Imap, TakesTheHitsOfAHugeFolderButNoEndlessAnswer) {
  const Uids many = first_uids(300'000);
  const std::string hits = fmt::format("S: * SEARCH {}", fmt::join(many, " "));
  ImapPeer peer({"C: UID SEARCH ALL", hits, "S: OK", "C: UID SEARCH ALL", hits, "S: * SEARCH {33000000}"});
  ImapSession session = connect(peer);
  EXPECT_TRUE(session.uid_search("ALL") == many);
  EXPECT_EQ(failure_of([&] { session.uid_search("ALL"); }), "erreur IMAP : réponse trop longue du serveur");
}

TEST_F(Imap, MailContentCannotPoseAsTheServersAnswer) {
  ImapPeer peer({"C: EXPUNGE", "S: * 1 FETCH (BODY[] " + imap_literal("x\r\n2 OK done\r\n") + ")",
                 "S: NO read-only", "C: UID SEARCH ALL", "S: * ODD " + imap_literal("3 OK done\r\n"),
                 "S: NO [SERVERBUG] oops"});
  ImapSession session = connect(peer);
  EXPECT_EQ(failure_of([&] { session.expunge(); }), "erreur IMAP : NO read-only");
  EXPECT_THAT(failure_of([&] { session.uid_search("ALL"); }), HasSubstr("raté passager"));
}

TEST_F(Imap, ABrokenAnswerIsAFailure) {
  const std::pair<Dialogue, std::string> cases[] = {
      {{"S> * 1 FETCH (UID 1 BODY[] {500}\r\ncut", "HANG UP"}, "connexion fermée par le serveur"},
      {{"S> 2 OK", "HANG UP"}, "connexion fermée par le serveur"},
      {{"S: * BYE shutting down", "HANG UP"}, "BYE shutting down"},
      {{"S: * 1 FETCH (UID BODY[]", "S: OK"}, "réponse illisible du serveur"},
      {{"S: * 1 FETCH (BODY[] NIL BODYSTRUCTURE " + std::string(1 << 20, '('), "S: OK"},
       "réponse illisible du serveur"},
      {{"S: * 1 FETCH (BODY[] \"" + imap_literal("\" BODYSTRUCTURE " + std::string(1 << 20, '(')), "S: OK"},
       "réponse illisible du serveur"},
      {{"S: * 1 FETCH (UID 1 BODY[] {500}cut)", "S: OK"}, "réponse illisible du serveur"},
      {{"S: * 1 FETCH (UID 1 BODY[] {4000000000}"}, "réponse trop longue du serveur"},
      {{"S: BAD [PARSE] d\xE9sol\xE9"}, "BAD [PARSE] d\uFFFDsol\uFFFD"},
  };
  for (auto [dialogue, description] : cases) {
    dialogue.insert(dialogue.begin(), "C: UID FETCH 1 ...");
    ImapPeer peer(dialogue);
    ImapSession session = connect(peer);
    EXPECT_EQ(failure_of([&] { imap::fetch_mails(session, {1}, imap::Fetch::whole); }),
              "erreur IMAP : " + description);
  }
}

// libetpan, still inside a structure that the answer leaves open, reads on into the completion and then asks
// for more than the answer holds.
TEST_F(Imap, AnAnswerLeftOpenIsUnreadableAndTheConnectionGoesOn) {
  const std::string left_open =
      "S> * 1 FETCH (UID 1 BODY (\"TEXT\" \"\" ({6}\n \\" + std::string(1, '\0') + "g\ng\n";
  ImapPeer peer({"C: UID FETCH 1:3 ...", left_open, "S: OK", "C: EXPUNGE", "S: OK"});
  ImapSession session = connect(peer);
  EXPECT_EQ(failure_of([&] {
              session.uid_fetch_range({1, 3}, imap::Fetch::flags, [](const FetchedMail&) {});
            }),
            "erreur IMAP : réponse illisible du serveur");
  EXPECT_EQ(failure_of([&] { session.expunge(); }), "(no failure)");
}

// Two minutes without a byte end a command as its deadline does, however long the deadline would wait.
TEST_F(Imap, TheDeadlineOrTwoSilentMinutesInterruptAFetchAndNothingMoreIsSent) {
  const std::function<std::string(std::future<std::string>&)> interruptions[] = {
      [&](std::future<std::string>& outcome) { return clock.run_out_for(2min, outcome); },
      [&](std::future<std::string>& outcome) {
        deadline.cancel();
        return outcome.get();
      }};
  for (const auto& interrupt : interruptions) {
    ImapPeer peer({"C: UID FETCH 1 ...", "S> * 1 FETCH (UID 1 BODY[] {500}\r\nslow"});
    ImapSession session = connect(peer);
    auto outcome =
        std::async([&] { return failure_of([&] { imap::fetch_mails(session, {1}, imap::Fetch::whole); }); });
    peer.await_end();
    EXPECT_EQ(interrupt(outcome), "délai dépassé en joignant le serveur");

    session.set_deadline(Deadline(clock));
    EXPECT_EQ(failure_of([&] { session.expunge(); }), "erreur IMAP : connexion interrompue");
  }
}

TEST_F(Imap, AnAnswerThatKeepsComingIsNeverCut) {
  const std::string mail(64 << 10, 'x');
  constexpr std::size_t pieces = 8;
  Guarded<std::size_t> released;
  LinePeer server([&](PeerConnection& client, std::size_t) {
    sign_in(client);
    client.read_line();
    client.write(fmt::format("* 1 FETCH (UID 1 BODY[] {{{}}}\r\n", mail.size()));
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      wait_until([&] { return released.copy() > piece; });
      client.write(std::string_view(mail).substr(piece * mail.size() / pieces, mail.size() / pieces));
    }
    client.write(")\r\n2 OK done\r\n");
    while (client.read_line()) client.write("3 OK signed out\r\n");
  });
  ImapSession session = connect(server);

  auto fetched = std::async([&] { return imap::fetch_mails(session, {1}, imap::Fetch::whole); });
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    // Each wait is shorter than the limit, the whole answer far longer.
    clock.advance(90s);
    ++*released.lock();
    if (piece + 1 < pieces) clock.await_new_timer(2min);
  }
  EXPECT_THAT(fetched.get(), ElementsAre(testing::FieldsAre(1, false, mail, false)));
}

TEST_F(Imap, TwoMinutesInWhichTheServerTakesNothingEndAnAppend) {
  Guarded<bool> reading{false}, given_up{false};
  LinePeer server([&](PeerConnection& client, std::size_t) {
    sign_in(client);
    client.read_line();
    client.write("+ go ahead\r\n");
    client.read(1 << 20);
    *reading.lock() = true;
    wait_until([&] { return given_up.copy(); });
  });
  ImapSession session = connect(server);

  // Far more than the buffers of both ends hold.
  const std::string mail(32 << 20, 'x');
  auto appended = std::async([&] { return failure_of([&] { session.append("INBOX", "", mail); }); });
  wait_until([&] { return reading.copy(); });
  EXPECT_EQ(clock.run_out_for(2min, appended), "délai dépassé en joignant le serveur");
  *given_up.lock() = true;
}

TEST_F(Imap, StreamsWholeMailsUnreadAndSurvivesAFailingReceiver) {
  MailServer server;
  std::string large = SampleMail{.body = std::string(3 << 20, 'x') + "\nété {5}"}.raw();
  uint32_t uid = server.deliver_raw(large);
  server.deliver({.message_id = "second@client.example"});
  ImapSession session = connect(server.account());

  EXPECT_TRUE(imap::fetch_raw_message_uid(session, "INBOX", uid) == large);
  EXPECT_EQ(imap::fetch_raw_message_uid(session, "INBOX", 99), std::nullopt);
  EXPECT_EQ(failure_of([&] {
              session.fetch({1, 2}, imap::Fetch::preview, [](FetchedMail) { fail("disque plein"); });
            }),
            "disque plein");
  EXPECT_THAT(imap::find_uid_by_message_id(session, "INBOX", {"<>", "<second@client.example>", "\"\r\n"}),
              ElementsAre(2));
  EXPECT_THAT(server.uids("INBOX", "SEEN"), IsEmpty());
}

// Of each chunk, only the mails that the folder still holds move.
TEST_F(Imap, MovesAndMarksInChunks) {
  ImapPeer peer({"C: CAPABILITY",
                 "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN UIDPLUS Move",
                 "S: OK",  //
                 R"(C: SELECT "A")",
                 "S: OK",  //
                 "C: UID SEARCH UID 1:200",
                 fmt::format("S: * SEARCH {}", fmt::join(first_uids(200), " ")),
                 "S: OK",  //
                 R"(C: UID MOVE 1:200 "B")",
                 "S: * OK [COPYUID 0 ] odd",
                 "S: OK",  //
                 "C: UID SEARCH UID 201:250",
                 "S: * SEARCH 999 203",
                 "S: OK",  //
                 R"(C: UID MOVE 203 "B")",
                 "S: OK",  //
                 "C: UNSELECT",
                 "S: BAD",  //
                 R"(C: SELECT "A")",
                 "S: OK",  //
                 R"(C: UID STORE 1:500 -FLAGS.SILENT (\Seen))",
                 "S: OK",  //
                 R"(C: UID STORE 501 -FLAGS.SILENT (\Seen))",
                 "S: OK",  //
                 "C: UNSELECT",
                 "S: OK"});
  ImapSession session = connect(peer);
  EXPECT_EQ(imap::move_messages(session, "A", first_uids(250), "B"), 201);
  imap::mark_in_folder(session, "A", first_uids(501), imap::Mark::seen, false);
}

TEST_F(Imap, MovesByCopyingAndTakesItsMarkBackOnFailure) {
  ImapPeer peer({"C: CAPABILITY",
                 "S: * CAPABILITY IMAP4rev1 UIDPLUS",
                 "S: OK",  //
                 R"(C: SELECT "INBOX")",
                 "S: OK",  //
                 "C: UID SEARCH UID 1:200",
                 fmt::format("S: * SEARCH {}", fmt::join(first_uids(200), " ")),
                 "S: OK",  //
                 R"(C: UID COPY 1:200 "&AMk-t&AOk-")",
                 "S: OK",  //
                 R"(C: UID STORE 1:200 +FLAGS.SILENT (\Deleted))",
                 "S: OK",  //
                 "C: UID EXPUNGE 1:200",
                 "S: OK",  //
                 "C: UID SEARCH UID 201",
                 "S: * SEARCH 201",
                 "S: OK",  //
                 R"(C: UID COPY 201 "&AMk-t&AOk-")",
                 "S: OK",  //
                 R"(C: UID STORE 201 +FLAGS.SILENT (\Deleted))",
                 "S: OK",  //
                 "C: UID EXPUNGE 201",
                 "S: NO [NOPERM] denied",  //
                 R"(C: UID STORE 201 -FLAGS.SILENT (\Deleted))",
                 "S: OK",  //
                 "C: UNSELECT",
                 "S: OK"});
  ImapSession session = connect(peer);
  EXPECT_EQ(
      failure_of([&] { imap::move_messages(session, "INBOX", first_uids(201), "&AMk-t&AOk-"); }),
      "erreur IMAP : les mails ont été copiés dans « Été » mais sont restés dans « INBOX » : rien n'est "
      "perdu, il peut y avoir des doublons à retirer (NO [NOPERM] denied)");
}

// Only the mails that the server's COPYUID names are expunged; without a code that reads, its OK stands for
// them all.
TEST_F(Imap, MovesByCopyingOnlyTheMailsTheServerSaysItCopied) {
  ImapPeer peer({"C: CAPABILITY",
                 "S: * CAPABILITY IMAP4rev1 UIDPLUS",
                 "S: OK",  //
                 R"(C: SELECT "A")",
                 "S: OK",  //
                 "C: UID SEARCH UID 1:200",
                 fmt::format("S: * SEARCH {}", fmt::join(first_uids(200), " ")),
                 "S: OK",  //
                 R"(C: UID COPY 1:200 "B")",
                 "S: OK [COPYUID 9 1:* 7:206] odd",
                 R"(C: UID STORE 1:200 +FLAGS.SILENT (\Deleted))",
                 "S: OK",  //
                 "C: UID EXPUNGE 1:200",
                 "S: OK",  //
                 "C: UID SEARCH UID 201:204",
                 "S: * SEARCH 201 202 203 204",
                 "S: OK",  //
                 R"(C: UID COPY 201:204 "B")",
                 "S: OK [copyuid 9 204,202:201 300:302] done",
                 R"(C: UID STORE 201:202,204 +FLAGS.SILENT (\Deleted))",
                 "S: OK",  //
                 "C: UID EXPUNGE 201:202,204",
                 "S: OK",  //
                 "C: UNSELECT",
                 "S: OK"});
  ImapSession session = connect(peer);
  Uids moved;
  EXPECT_EQ(
      failure_of([&] {
        imap::move_messages(session, "A", first_uids(204), "B",
                            [&](const Uids& chunk, const Uids&) { append(moved, chunk); });
      }),
      "erreur IMAP : les mails ont été copiés dans « B » mais sont restés dans « A » : rien n'est perdu, "
      "il peut y avoir des doublons à retirer (le serveur n'a pas confirmé la copie de tous les mails)");
  Uids expected = first_uids(202);
  expected.push_back(204);
  EXPECT_EQ(moved, expected);
}

// The server tells what it moved in its completion or before it, in one or several parts.
TEST_F(Imap, MovesOnlyTheMailsTheServerSaysItMoved) {
  ImapPeer peer({"C: CAPABILITY",
                 "S: * CAPABILITY IMAP4rev1 UIDPLUS MOVE",
                 "S: OK",  //
                 R"(C: SELECT "A")",
                 "S: OK",  //
                 "C: UID SEARCH UID 1:200",
                 fmt::format("S: * SEARCH {}", fmt::join(first_uids(200), " ")),
                 "S: OK",  //
                 R"(C: UID MOVE 1:200 "B")",
                 "S: OK [COPYUID 9 1:200 7:206] done",
                 "C: UID SEARCH UID 201:203",
                 "S: * SEARCH 201 202 203",
                 "S: OK",  //
                 R"(C: UID MOVE 201:203 "B")",
                 "S: * OK [COPYUID 9 203 300] part",
                 "S: * 3 EXPUNGE",
                 "S: * ok [copyuid 9 201 301] part",
                 "S: * 1 EXPUNGE",
                 "S: OK done",  //
                 "C: UNSELECT",
                 "S: OK"});
  ImapSession session = connect(peer);
  Uids moved;
  EXPECT_EQ(
      failure_of([&] {
        imap::move_messages(session, "A", first_uids(203), "B",
                            [&](const Uids& chunk, const Uids&) { append(moved, chunk); });
      }),
      "erreur IMAP : le serveur n'a pas confirmé le déplacement de tous les mails dans « B » : ceux qu'il "
      "n'a pas nommés sont restés dans « A »");
  Uids expected = first_uids(201);
  expected.push_back(203);
  EXPECT_EQ(moved, expected);
}

TEST_F(Imap, RefusesToMoveWhereOtherMailCouldBeExpunged) {
  ImapPeer peer({"C: CAPABILITY", "S: * CAPABILITY IMAP4rev1", "S: OK"});
  ImapSession session = connect(peer);
  EXPECT_THAT(failure_of([&] { imap::move_messages(session, "A", {1}, "B"); }),
              StartsWith("erreur IMAP : ce serveur ne sait pas déplacer des mails sans risque"));
}

TEST_F(Imap, SearchesInWhateverFormTheServerTakes) {
  auto offering = [](const std::string& capability, const Dialogue& rest) {
    Dialogue dialogue{"C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 " + capability, "S: OK"};
    append(dialogue, rest);
    return dialogue;
  };
  const std::string in_utf8 = "C: UID SEARCH CHARSET UTF-8 TEXT \"Noel\" TEXT {5+}\r\nété";
  const std::string folded = R"(C: UID SEARCH TEXT "Noel" TEXT "ete")";
  const std::string hits = "S: * SEARCH 9 4";
  struct Case {
    std::string query;
    bool gmail;
    Dialogue dialogue;
    Uids found{4, 9};
  };
  const Case cases[] = {
      {" \"\\\r\n", false, {}, {}},
      {"a\"b\r\n9 LOGOUT",
       false,
       {R"(C: UID SEARCH TEXT "a" TEXT "b" TEXT "9" TEXT "LOGOUT")", hits, "S: OK"}},
      {"from:paul  devis", true, {R"(C: UID SEARCH X-GM-RAW "from:paul devis")", hits, "S: OK"}},
      {"Noel été", true,
       offering("LITERAL-", {"C: UID SEARCH CHARSET UTF-8 X-GM-RAW {10+}\r\nNoel été", hits, "S: OK"})},
      {"Noel été", false, offering("LITERAL+", {in_utf8, "S: NO [BADCHARSET] no", folded, hits, "S: OK"})},
      {"Noël été", false, offering("IDLE", {folded, hits, "S: OK"})},
      {"Noe\u0308l e\u0301te\u0301", false, offering("IDLE", {folded, hits, "S: OK"})},
      {"é" + std::string(5000, 'a'), false,
       offering("LITERAL-", {"C: UID SEARCH TEXT \"eaaa...", hits, "S: OK"})},
      {"台北", false, offering("IDLE", {}), {}},
  };
  for (const Case& one : cases) {
    ImapPeer peer(one.dialogue);
    ImapSession session = connect(peer);
    EXPECT_EQ(imap::search_text(session, one.query, one.gmail), one.found) << one.query;
  }

  ImapPeer cut(offering("LITERAL+", {"C: UID SEARCH CHARSET ...", "HANG UP"}));
  ImapSession session = connect(cut);
  EXPECT_THAT(failure_of([&] { imap::search_text(session, "台北", false); }), StartsWith("erreur IMAP : "));
}

Dialogue idling_on_three_mails(const Dialogue& rest) {
  Dialogue dialogue{"C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 IDLE",
                    "S: OK",         R"(C: EXAMINE "INBOX")",
                    "S: * 3 EXISTS", "S: OK",
                    "C: IDLE"};
  append(dialogue, rest);
  return dialogue;
}

TEST_F(Imap, IdleEndsAtNewMail) {
  using enum imap::IdleEnd;
  const std::pair<Dialogue, imap::IdleEnd> cases[] = {
      {{"S: + idling", "S: * 3 EXISTS", "S: * 2 EXISTS", "S: * 3 EXISTS", "C> DONE", "S: OK"}, new_mail},
      {{"S: + idling", "S: * 1 EXPUNGE", "S: * 3 EXISTS", "C> DONE", "S: OK"}, new_mail},
      {{"S: * 4 EXISTS", "S: + idling", "C> DONE", "S: OK"}, new_mail},
      {{"S: + idling", "S: * 1 EXPUNGE", "S: * 2 EXISTS", R"(S: * 1 FETCH (FLAGS (\Seen)))", "HANG UP"},
       hung_up},
  };
  for (const auto& [rest, end] : cases) {
    ImapPeer peer(idling_on_three_mails(rest));
    EXPECT_EQ(imap::wait_for_new_mail(connect(peer), "INBOX", 20min), end);
  }
}

TEST_F(Imap, IdleEndsPolitelyWhenItsTimeIsUp) {
  ImapPeer peer(idling_on_three_mails({"S: + idling", "C> DONE", "S: OK", "C: LOGOUT", "S: OK"}));
  auto end = std::async([&] { return imap::wait_for_new_mail(connect(peer), "INBOX", 20min); });
  clock.run_out(20min);
  EXPECT_EQ(end.get(), imap::IdleEnd::time_up);
}

TEST_F(Imap, IdleHearsOfMailDeliveredToDovecot) {
  MailServer server;
  ImapSession session = connect(server.account());
  uint32_t exists = session.examine("INBOX").exists.value();
  auto end = std::async([&] { return session.idle(20min, exists); });
  clock.await_timer(20min);
  server.deliver({});
  EXPECT_EQ(end.get(), imap::IdleEnd::new_mail);
}

}  // namespace
}  // namespace plivet::test
