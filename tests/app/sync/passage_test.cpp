#include <future>

#include "app/store/decisions.hpp"
#include "app/store/marks.hpp"
#include "app/store/presets.hpp"
#include "app/store/settings.hpp"
#include "mail/imap/operations.hpp"
#include "sorting.hpp"
#include "support/imap_peer.hpp"

namespace plivet::test {
namespace {

TEST_F(ServedInbox, AMixedInboxLandsInItsFourBuckets) {
  server.deliver({.from = alice, .to = "lea@atelier.example", .subject = "Planning", .message_id = "p@a"},
                 "Sent");
  model.always(ScriptedModel::sorts({{"Demande de devis", "quote_request", "high", true},
                                     {"Héritage", "spam", "low"},
                                     {"Photos", "personal", "low"}}));
  const std::pair<SampleMail, Bucket> cases[] = {
      {{.subject = "Demande de devis", .body = "Pouvez-vous chiffrer la toiture ?"}, Bucket::answer},
      {{.from = "lea@atelier.example", .subject = "Re: Planning", .more_headers = {"In-Reply-To: <p@a>"}},
       Bucket::answer},
      {{.from = "noreply@energie.example", .subject = "Facture impayée"}, Bucket::check},
      {{.from = "inconnu@ailleurs.example", .subject = "Photos de l'été"}, Bucket::check},
      {{.from = "lea@atelier.example", .subject = "Photos du chantier"}, Bucket::filed},
      {{.from = "info@boutique.example",
        .subject = "Soldes d'été",
        .more_headers = {"List-Unsubscribe: <https://boutique.example/stop>"}},
       Bucket::filed},
      {{.from = "Belfius Banque <alerte@verif.example>", .subject = "Compte bloqué"}, Bucket::spam},
      {{.from = "noreply@loterie.example", .subject = "Héritage à réclamer"}, Bucket::spam},
  };
  for (const auto& [mail, expected] : cases) server.deliver(mail);

  EXPECT_EQ(json::write(sync()), R"({"fetched":8,"by_rules":4,"by_ai":4,"skipped":0,"newly_answered":0,)"
                                 R"("errors":[],"ai_unavailable":null})");
  uint32_t uid = 0;
  for (const auto& [mail, expected] : cases) EXPECT_EQ(id_of(bucket(++uid)), id_of(expected)) << mail.subject;
  EXPECT_EQ(row(1).summary, "Résumé : Demande de devis");
  EXPECT_THAT(stages(), ElementsAre("connect 0/0", "sent 0/0", "inbox 0/0", "inbox 0/8", "ai 0/4", "done 4/4",
                                    "folders 0/0"));
  EXPECT_THAT(server.uids("INBOX", "SEEN"), IsEmpty());
}

TEST_F(ServedInbox, AChoiceBeatsASenderRuleWhichBeatsAPreset) {
  store::save_preset(store, {.name = "Tout",
                             .conditions = {{ConditionType::subject_contains, "bonjour"}},
                             .bucket = Bucket::filed});
  store::set_sender_rule(store, "Paul@Client.example", {.bucket = Bucket::spam});
  store::set_mail_choice(store, alice, server.deliver({}), {.bucket = Bucket::answer});
  server.deliver({});
  server.deliver({.from = "zoe@client.example"});

  EXPECT_EQ(sync().skipped, 2);
  EXPECT_THAT(batch_sizes(), ElementsAre(1));
  EXPECT_THAT((std::vector{bucket(1), bucket(2), bucket(3)}),
              ElementsAre(Bucket::answer, Bucket::spam, Bucket::filed));
}

TEST_F(ServedInbox, MailLeftWithoutAVerdictIsSortedByTheNextPassageWithTheModel) {
  deliver_many(3);
  store::update_assistant_settings(store,
                                   [](AssistantSettings& settings) { settings.schedule_enabled = true; });
  EXPECT_EQ(sync().fetched, 3);
  EXPECT_THAT(stages(), ElementsAre("connect 0/0", "sent 0/0", "inbox 0/0", "inbox 0/3"));

  PassReport insisted = sync::sync_account(services, alice, ScriptedModel::provider_id, 2, true);
  EXPECT_EQ(insisted.fetched, 0);
  EXPECT_EQ(insisted.by_ai, 3);
  EXPECT_THAT(unsorted(), IsEmpty());
}

// However many came in meanwhile, beyond the newest that a passage looks at.
TEST_F(ServedInbox, MailLeftToTheModelIsSortedOnceItIsBack) {
  server.deliver({});
  sync();
  deliver_many(60);
  model.once(ScriptedModel::quota_spent(clock.now() + 5h));
  EXPECT_TRUE(sync().ai_unavailable);
  deliver_many(60);
  EXPECT_TRUE(sync().ai_unavailable);

  clock.set(to_rfc3339(clock.now() + 5h));
  deliver_many(60);
  EXPECT_EQ(fetch().fetched, 60);
  EXPECT_EQ(sync().by_ai, 180);
  EXPECT_THAT(unsorted(), IsEmpty());
  EXPECT_FALSE(store::get_setting<Uids>(store, store::keys::ai_owed(alice)));
}

// As when Plivet is killed: the mail stored so far is not downloaded again.
TEST_F(ServedInbox, MailStoredByAPassageCutShortIsSortedByTheNext) {
  server.deliver({});
  sync();
  deliver_many(120);
  const sync::Passage cut{.account_id = alice,
                          .provider_id = ScriptedModel::provider_id,
                          .ai = true,
                          .on_progress = [](const SyncProgress& progress) {
                            if (progress.stage == SyncStage::inbox && progress.done == 100) fail("coupé");
                          }};
  EXPECT_THROW(sync::run_account_passage(services, cut), Error);

  EXPECT_EQ(sync().by_ai, 120);
  EXPECT_THAT(unsorted(), IsEmpty());
}

TEST_F(ServedInbox, MailBeyondAThousandWaitsForTheNextPassage) {
  deliver_many(1);
  fetch();
  deliver_many(1003);

  PassReport first = fetch();
  EXPECT_EQ(first.fetched, 1000);
  EXPECT_THAT(first.errors, ElementsAre("3 mail(s) plus anciens seront relevés au prochain passage"));
  PassReport second = fetch();
  EXPECT_EQ(second.fetched, 3);
  EXPECT_THAT(second.errors, IsEmpty());
  EXPECT_THAT(store::local_uids(store, alice, "INBOX"), SizeIs(1004));
}

TEST_F(ServedInbox, MarksAndRemovalsFollowTheServerBeyondTheWindow) {
  server.deliver({});
  server.deliver({}, "INBOX", "\\Flagged");
  deliver_many(3);
  EXPECT_EQ(fetch(0).fetched, 1);
  fetch(1);
  EXPECT_TRUE(row(2).flagged);

  imap::mark_in_folder(server.session(), "INBOX", {1}, imap::Mark::seen, true);
  imap::mark_in_folder(server.session(), "INBOX", {2}, imap::Mark::flagged, false);
  imap::move_messages(server.session(), "INBOX", {3, 5}, "Trash");
  EXPECT_EQ(fetch(1).fetched, 0);
  EXPECT_TRUE(row(1).seen);
  EXPECT_FALSE(row(2).flagged);
  EXPECT_THAT(store::local_uids(store, alice, "INBOX"), UnorderedElementsAre(1, 2, 4));
}

TEST_F(ServedInbox, AMailReadWhileNewMailComesDownIsNeverShownUnreadAgain) {
  server.deliver({});
  server.deliver({}, "INBOX", "\\Seen");
  fetch();
  server.deliver({});
  imap::mark_in_folder(server.session(), "INBOX", {2}, imap::Mark::seen, false);
  // The older mail read at the end of the passage would hide a mark undone on the way.
  store.run_script(R"(
      CREATE TEMP TABLE unread_again (uid INTEGER);
      CREATE TEMP TRIGGER note_unread AFTER UPDATE OF seen ON messages WHEN NOT new.seen
      BEGIN INSERT INTO unread_again VALUES (new.uid); END)");

  auto user_reads_the_first = [&](const SyncProgress& progress) {
    if (progress.stage != SyncStage::inbox || progress.total == 0) return;
    store::set_message_seen(store, alice, inbox_folder, 1, true);
    imap::mark_in_folder(server.session(), "INBOX", {1}, imap::Mark::seen, true);
  };
  EXPECT_EQ(
      sync::run_account_passage(services, {.account_id = alice, .on_progress = user_reads_the_first}).fetched,
      1);
  EXPECT_THAT(store.query<uint32_t>("SELECT uid FROM unread_again"), ElementsAre(2))
      << "only the mail made unread elsewhere";
  EXPECT_TRUE(row(1).seen);
}

// As an undo or a restore from the bin stores it, while the passage downloads the new mail.
TEST_F(ServedInbox, AMailPutBackInTheInboxDuringAPassageStaysThere) {
  server.deliver({});
  fetch();
  server.deliver({.message_id = "back@x"}, "Trash");
  deliver_many(2);
  auto put_back = [&](const SyncProgress& progress) {
    if (progress.stage != SyncStage::inbox || progress.total == 0) return;
    imap::move_messages(server.session(), "Trash", {1}, "INBOX");
    store_mail(store, inbox_folder, 4, false, {.id = "4", .account_id = alice, .message_id = "back@x"});
  };
  EXPECT_EQ(sync::run_account_passage(services, {.account_id = alice, .on_progress = put_back}).fetched, 2);
  EXPECT_THAT(store::local_uids(store, alice, inbox_folder), UnorderedElementsAre(1, 2, 3, 4));
}

TEST_F(ServedInbox, APassageOfAnAccountRemovedAsItSignsInOwesTheModelNothing) {
  server.deliver({});
  auto removed_on_signing_in = [&](const SyncProgress& progress) {
    if (progress.stage == SyncStage::connect) store::delete_account(store, alice);
  };
  EXPECT_EQ(failure_of([&] {
              sync::run_account_passage(services, {.account_id = alice,
                                                   .provider_id = ScriptedModel::provider_id,
                                                   .ai = true,
                                                   .on_progress = removed_on_signing_in});
            }),
            "compte introuvable");
  EXPECT_EQ(store::setting_json(store, store::keys::ai_owed(alice)), std::nullopt);
}

TEST_F(ServedInbox, APassageWithNothingNewWritesNothing) {
  server.deliver({}, "Sent");
  server.deliver({}, "INBOX", "\\Flagged");
  server.deliver({.from = "zoe@client.example"});
  store::set_sender_rule(store, "zoe@client.example", {.bucket = Bucket::filed});
  sync();

  auto rows_written = [&] { return store.query<int>("SELECT total_changes()").at(0); };
  const int before = rows_written();
  sync();
  EXPECT_EQ(rows_written(), before);
}

TEST_F(ServedInbox, ASecondPassageWaitsItsTurn) {
  EXPECT_EQ(failure_of([&] { sync::fetch_account(services, "nobody", "", 50); }), "compte introuvable");
  std::unique_lock turn(sync::account_lock(services, alice));
  auto waiting = std::async(std::launch::async, [&] { return fetch(); });
  wait_until([&] { return !stages().empty(); });
  EXPECT_THAT(stages(), ElementsAre("waiting 0/0"));
  EXPECT_FALSE(sync::is_passage_running(services, bob));
  turn.unlock();
  EXPECT_THAT(waiting.get().errors, IsEmpty());
}

TEST_F(ServedInbox, APassageInAnotherProcessKeepsTheAccountUntilItEnds) {
  server.deliver({});
  Store other_store(store.file(), clock);
  Runtime other(other_store, clock, http, platform, maker);
  std::promise<void> holding, go_on;
  auto first = std::async(std::launch::async, [&] {
    return sync::run_account_passage(other.services(),
                                     {.account_id = alice, .on_progress = [&](auto progress) {
                                        if (progress.stage != SyncStage::connect) return;
                                        holding.set_value();
                                        go_on.get_future().wait();
                                      }});
  });
  holding.get_future().wait();
  EXPECT_TRUE(sync::is_passage_running(services, alice));
  EXPECT_FALSE(sync::is_passage_running(services, bob));

  auto second = std::async(std::launch::async, [&] { return fetch(); });
  wait_until([&] { return !stages().empty(); });
  EXPECT_THAT(stages(), ElementsAre("waiting 0/0"));
  go_on.set_value();
  EXPECT_EQ(first.get().fetched, 1);
  clock.run_out(200ms);
  EXPECT_EQ(second.get().fetched, 0) << "the mail was stored once, by the first";
  EXPECT_FALSE(sync::is_passage_running(other.services(), alice));
}

const Dialogue no_folders = {R"(C: LIST "" *)", "S: OK"};
const Dialogue empty_inbox = {R"(C: EXAMINE "INBOX")", "S: * 0 EXISTS", "S: OK", "C: UID SEARCH FLAGGED",
                              "S: OK"};

TEST(LargeInbox, AnOldUnseenMailGoneFromTheServerLeavesTheInbox) {
  ImapPeer peer({joined({no_folders,
                         {R"(C: EXAMINE "INBOX")",
                          "S: * 6000 EXISTS",
                          "S: * OK [UIDVALIDITY 1] .",
                          "S: OK",
                          "C: FETCH 6000:6000 (UID FLAGS)",
                          R"(S: * 6000 FETCH (UID 6000 FLAGS (\Seen)))",
                          "S: OK",
                          "C: UID FETCH 10:5999 (UID FLAGS)",
                          "S: * 5 FETCH (UID 20 FLAGS ())",
                          "S: OK",
                          "C: UID SEARCH UID 6001:*",
                          "S: * SEARCH 6000",
                          "S: OK",
                          "C: UID SEARCH FLAGGED",
                          "S: OK",
                          R"(C: EXAMINE "INBOX")",
                          "S: * 6000 EXISTS",
                          "S: * OK [UIDVALIDITY 1] .",
                          "S: OK",
                          "C: FETCH 1001:6000 (UID FLAGS)",
                          "S: * 1001 FETCH (UID 20 FLAGS ())",
                          R"(S: * 6000 FETCH (UID 6000 FLAGS (\Seen)))",
                          "S: OK"}})});
  TestApp app;
  store_account(app, peer.account());
  for (uint32_t uid : {10U, 20U, 6000U})
    store_mail(app.store, "INBOX", uid, uid == 6000, {.account_id = alice});
  store::save_folder_state(app.store, alice, "INBOX", {.uid_validity = 1, .last_uid = 6000});

  EXPECT_THAT(sync::fetch_account(app.services, alice, "", 1).errors, IsEmpty());
  EXPECT_THAT(store::local_uids(app.store, alice, "INBOX"), UnorderedElementsAre(20, 6000));
}

// One mail that the server refuses, or answers unreadably, is passed over: the others are stored, and it is
// asked for again by the next passage, however far the mail after it has gone.
TEST(BadMail, IsPassedOverAndTriedAgainByTheNextPassage) {
  const std::string whole = "(UID FLAGS BODY.PEEK[])";
  auto mail = [](uint32_t uid) {
    return fmt::format("S: * {0} FETCH (UID {0} FLAGS () BODY[] {1})", uid,
                       imap_literal(SampleMail{.message_id = fmt::format("{}@x", uid)}.raw()));
  };
  auto inbox = [](std::string_view search) {
    Dialogue dialogue = {R"(C: EXAMINE "INBOX")", "S: * 3 EXISTS", "S: * OK [UIDVALIDITY 1] .", "S: OK",
                         "C: FETCH 1:3 (UID FLAGS)"};
    for (int uid = 1; uid <= 3; ++uid)
      dialogue.push_back(fmt::format("S: * {0} FETCH (UID {0} FLAGS ())", uid));
    dialogue.push_back("S: OK");
    if (!search.empty()) append(dialogue, {"C: UID SEARCH UID 1:*", std::string(search), "S: OK"});
    return dialogue;
  };
  const Dialogue older = inbox("");
  const std::pair<Dialogue, std::string_view> bad_answers[] = {
      {{"S: NO [SERVERBUG] unreadable"}, "le serveur mail a eu un raté passager, réessayez dans un instant"},
      {{"S: * 2 FETCH (UID 2 BODY[] x))", "S: OK"}, "erreur IMAP : réponse illisible du serveur"},
  };
  for (const auto& [bad_answer, reason] : bad_answers) {
    const Dialogue first = joined(
        {no_folders,
         inbox(""),
         {"C: UID FETCH 1:3 " + whole, "S: NO [SERVERBUG] unreadable", "C: UID FETCH 3 " + whole, mail(3),
          "S: OK", "C: UID FETCH 1:2 " + whole, "S: NO [SERVERBUG] unreadable", "C: UID FETCH 2 " + whole},
         bad_answer,
         {"C: UID FETCH 1 " + whole, mail(1), "S: OK", "C: UID SEARCH FLAGGED", "S: OK"},
         older});
    const Dialogue second =
        joined({no_folders,
                inbox("S: * SEARCH 1 2 3"),
                {"C: UID FETCH 2 " + whole, mail(2), "S: OK", "C: UID SEARCH FLAGGED", "S: OK"},
                older});
    ImapPeer peer(std::vector{first, second});
    TestApp app;
    store_account(app, peer.account());

    EXPECT_THAT(
        sync::fetch_account(app.services, alice, "", 10).errors,
        ElementsAre(fmt::format(
            "1 mail(s) de la réception n'ont pas pu être relevés, nouvel essai au prochain passage : {}",
            reason)));
    EXPECT_THAT(store::local_uids(app.store, alice, "INBOX"), UnorderedElementsAre(1, 3));
    EXPECT_EQ(store::folder_state(app.store, alice, "INBOX")->last_uid, 0);

    const PassReport again = sync::fetch_account(app.services, alice, "", 10);
    EXPECT_EQ(again.fetched, 1);
    EXPECT_THAT(again.errors, IsEmpty());
    EXPECT_THAT(store::local_uids(app.store, alice, "INBOX"), UnorderedElementsAre(1, 2, 3));
    EXPECT_EQ(store::folder_state(app.store, alice, "INBOX")->last_uid, 3);
  }
}

// The user's sent mail is read only for whom they write to and what they await, which the others tell.
TEST(BadSentMail, IsPassedOverAndTheOthersStillTellWhatIsAwaited) {
  const std::string refused = "S: NO [SERVERBUG] unreadable";
  const std::string headers = "(UID FLAGS BODY.PEEK[HEADER])";
  const std::string whole = "(UID FLAGS BODY.PEEK[])";
  const std::string sent = SampleMail{.from = alice, .to = "lea@atelier.example", .message_id = "s@x"}.raw();
  const std::string received =
      SampleMail{.from = "lea@atelier.example", .more_headers = {"In-Reply-To: <s@x>"}}.raw();
  auto opened = [](std::string_view folder, std::string_view listed) {
    return Dialogue{fmt::format(R"(C: EXAMINE "{}")", folder),
                    "S: * 2 EXISTS",
                    "S: * OK [UIDVALIDITY 1] .",
                    "S: OK",
                    "C: FETCH 1:2 (UID FLAGS)",
                    "S: * 1 FETCH (UID 1 FLAGS ())",
                    fmt::format("S: * 2 FETCH (UID 2 FLAGS ({}))", listed),
                    "S: OK"};
  };
  ImapPeer peer({joined(
      {{R"(C: LIST "" *)", R"(S: * LIST (\Sent) "/" "Sent")", "S: OK"},
       opened("Sent", "\\Seen"),
       {"C: UID FETCH 1:2 " + whole, refused, "C: UID FETCH 1 " + whole, refused, "C: UID FETCH 2 " + whole,
        "S: * 2 FETCH (UID 2 FLAGS (\\Seen) BODY[] " + imap_literal(sent) + ")", "S: OK"},
       {R"(C: EXAMINE "Sent")", "S: * 2 EXISTS", "S: OK", "C: FETCH 1:2 " + headers, refused},
       opened("Sent", "\\Seen"),
       {"C: UID FETCH 1:2 " + headers, refused, "C: UID FETCH 1 " + headers, refused,
        "C: UID FETCH 2 " + headers,
        "S: * 2 FETCH (UID 2 FLAGS (\\Seen) BODY[HEADER] " + imap_literal(sent) + ")", "S: OK"},
       opened("INBOX", ""),
       {"C: UID FETCH 1:2 " + whole, "S: * 1 FETCH (UID 1 FLAGS () BODY[] " + imap_literal(received) + ")",
        "S: * 2 FETCH (UID 2 FLAGS () BODY[] " + imap_literal(received) + ")", "S: OK",
        "C: UID SEARCH FLAGGED", "S: OK"},
       opened("INBOX", "")})});
  TestApp app;
  store_account(app, peer.account());

  EXPECT_THAT(sync::fetch_account(app.services, alice, "", 2).errors, IsEmpty());
  EXPECT_EQ(store::find_mail_row(app.store, alice, "INBOX", 2)->category(), Category::expected_reply);
}

TEST(SilentServer, EndsThePassageEvenInAStepThatMayFail) {
  ImapPeer peer({joined({no_folders, empty_inbox, {R"(C: EXAMINE "INBOX")", "STOP ANSWERING"}})});
  TestApp app;
  store_account(app, peer.account());
  // Most of the passage's time is spent by the time the last step hangs, so that it runs out before that
  // read's own stall limit: one jump of the clock past both would leave it to chance which of them is seen
  // first.
  auto spend_time = [&](const SyncProgress& progress) {
    if (progress.stage == SyncStage::sent) app.clock.advance(200s);
  };
  auto passage = std::async(std::launch::async, [&] {
    sync::run_account_passage(app.services, {.account_id = alice, .on_progress = spend_time});
  });
  peer.await_end();
  app.clock.advance(40s);

  EXPECT_EQ(failure_of([&] { passage.get(); }),
            "le serveur ne répond plus : relève interrompue, nouvel essai au prochain passage");
  EXPECT_FALSE(sync::is_passage_running(app.services, alice));
}

TEST(SilentServer, FailsTheCheckAfterTwentySeconds) {
  ImapPeer peer{"S: * OK ready", "C: LOGIN ...", "STOP ANSWERING"};
  TestApp app;
  store_account(app, peer.account());
  auto check = std::async(std::launch::async, [&] { sync::check_account(app.services, alice); });
  peer.await_end();
  app.clock.run_out(20s);
  EXPECT_EQ(failure_of([&] { check.get(); }), "le serveur ne répond pas (20 s)");
}

TEST(Gmail, FilteredMailReturnsToTheInboxOnce) {
  const std::string query = "-in:inbox -in:sent -in:drafts -in:chats -in:spam -in:trash";
  auto all_mail = [](int validity, int next) -> Dialogue {
    return {R"(C: LIST "" *)",
            R"(S: * LIST (\All) "/" "Tous")",
            "S: OK",
            R"(C: SELECT "Tous")",
            fmt::format("S: * OK [UIDVALIDITY {}] .", validity),
            fmt::format("S: * OK [UIDNEXT {}] .", next),
            "S: OK"};
  };
  const std::string last_week = fmt::format(R"(C: UID SEARCH X-GM-RAW "{} newer_than:7d")", query);
  struct Case {
    Dialogue dialogue;
    const char* mark;
    std::size_t notes = 0;
  };
  const Case cases[] = {
      {joined({all_mail(7, 501),
               {last_week, "S: * SEARCH 498 499", "S: OK", R"(C: UID STORE 498:499 +X-GM-LABELS (\Inbox))",
                "S: OK"}}),
       "[7,500]"},
      {all_mail(7, 501), "[7,500]"},
      {joined({all_mail(7, 520),
               {fmt::format(R"(C: UID SEARCH UID 501:* X-GM-RAW "{}")", query), "S: * SEARCH 500", "S: OK"}}),
       "[7,519]"},
      // A mail that came once the folder was open is looked at once, as any other.
      {joined({all_mail(7, 530),
               {fmt::format(R"(C: UID SEARCH UID 520:* X-GM-RAW "{}")", query), "S: * SEARCH 531", "S: OK",
                R"(C: UID STORE 531 +X-GM-LABELS (\Inbox))", "S: OK"}}),
       "[7,531]"},
      {all_mail(7, 532), "[7,531]"},
      {joined({all_mail(8, 4), {last_week, "S: NO refused"}}), "[7,531]", 1},
  };

  TestApp app;
  auto fetch_from = [&](const char* host, const Dialogue& gmail_step) {
    app.store.execute("DELETE FROM folder_state");
    ImapPeer peer({joined({gmail_step, no_folders, empty_inbox, {R"(C: EXAMINE "INBOX")", "S: OK"}})});
    store_account(app, peer.account(host));
    return sync::fetch_account(app.services, alice, "", 50).errors;
  };
  for (const Case& step : cases) {
    auto notes = fetch_from("imap.gmail.com", joined({step.dialogue, {"C: UNSELECT", "S: OK"}}));
    EXPECT_THAT(notes, SizeIs(step.notes));
    EXPECT_THAT(notes, testing::Each(StartsWith("mails sortis de la réception par un filtre Gmail : ")));
    EXPECT_EQ(store::setting_json(app.store, store::keys::gmail_unskip(alice)), step.mark);
  }

  EXPECT_THAT(fetch_from("imap.bigmail.com", {}), IsEmpty());
  store::set_setting(app.store, store::keys::respect_gmail_filters, true);
  EXPECT_THAT(fetch_from("imap.gmail.com", {}), IsEmpty());
}

}  // namespace
}  // namespace plivet::test
