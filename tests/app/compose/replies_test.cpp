#include "app/compose/replies.hpp"

#include <future>

#include "app/compose/ai_drafts.hpp"
#include "app/compose/reply_drafts.hpp"
#include "app/scheduled/scheduling.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/marks.hpp"
#include "app/store/reply_memory.hpp"
#include "app/store/scheduled_sends.hpp"
#include "app/store/settings.hpp"
#include "base/tasks.hpp"
#include "base/text.hpp"
#include "mail/mime/message.hpp"
#include "support/mail_server.hpp"
#include "support/scripted_model.hpp"
#include "support/smtp_peer.hpp"

namespace plivet::test {
namespace {

const std::string paul = "paul@client.example";

struct Replies : testing::Test, TestApp {
  SmtpPeer peer{{}};
  AccountConfig account = store_account(*this, peer.account());
  EmailMessage mail{
      .account_id = alice,
      .message_id = "m@client.example",
      .references = {"r@client.example"},
      .from = {"Paul", "Paul@client.example"},
      .to = {{"Alice", "Alice+pro@example.test"}, {"Zoé", "Zoe@client.example"}},
      .cc = {{{}, "zoe@client.example"}, {{}, paul}, {{}, "marc@client.example"}},
      .subject = "Devis",
      .date = clock.now(),
      .body_text = "Combien ?",
  };

  void keep(uint32_t uid, std::string_view folder = "INBOX") { store_mail(store, folder, uid, false, mail); }

  void reply(uint32_t uid, compose::ReplyText text = {"Cent euros."}) {
    reply_from(services, uid, std::move(text));
  }

  static void reply_from(const Services& sender, uint32_t uid, compose::ReplyText text = {"Cent euros."}) {
    compose::send_reply_mail(sender, {.account_id = alice, .uid = uid, .text = std::move(text)});
  }
};

TEST_F(Replies, GoToAllInTheirThreadAndLeaveTheirTraces) {
  keep(7);
  compose::store_reply_draft(store, alice, 7, "Cent", {}, {});
  compose::send_reply(services, alice, 7, "Cent euros.", "Cent.", "  ", true, {{{"devis.pdf", "JVBERg=="}}},
                      {}, {}, {{"MARC@client.example"}}, {{"eve@example.test"}});

  const std::string sent = peer.messages().at(0);
  EXPECT_THAT(
      text::lines(sent),
      testing::IsSupersetOf({"Subject: Re: Devis", "To: Paul <Paul@client.example>",
                             "Cc: zoe@client.example, marc@client.example", "In-Reply-To: <m@client.example>",
                             "References: <r@client.example> <m@client.example>", "%PDF"}));
  EXPECT_THAT(sent, Not(HasSubstr("eve@")));
  EXPECT_THAT(peer.commands(), Contains("RCPT TO:<eve@example.test>"));

  EXPECT_TRUE(store::load_stored_mail(store, alice, {}, 7).replied);
  EXPECT_FALSE(reply_drafts::find(store, alice, 7));
  PastReply remembered = store::past_replies(store, paul, {}, 3).at(0);
  EXPECT_EQ(remembered.sent, "Cent euros.");
  EXPECT_EQ(remembered.instruction, std::nullopt);
  EXPECT_TRUE(remembered.corrected);
}

TEST_F(Replies, FollowReplyToAndReachAnInboxMailThatOnlyASearchFound) {
  mail.headers = {{"Reply-To", "desk@client.example"}};
  mail.message_id.reset();
  keep(7, search_label("INBOX"));
  reply(7);
  EXPECT_THAT(text::lines(peer.messages().at(0)), Contains("To: desk@client.example"));
  EXPECT_THAT(peer.messages().at(0), Not(HasSubstr("References")));
}

TEST_F(Replies, NameTheThreadAsFarBackAsItIsKnownWithinOneHeaderLine) {
  std::vector<std::string> long_thread;
  for (int id = 0; id < 5000; ++id) long_thread.push_back(fmt::format("{}@client.example", id));
  struct Case {
    std::optional<std::string> in_reply_to;
    std::vector<std::string> references;
    std::vector<std::string> before;  // what the References header names before the answered mail
  };
  const Case cases[] = {
      {"p@client.example", {}, {"p@client.example"}},
      {"p@client.example", {"r@client.example"}, {"r@client.example"}},
      {std::nullopt, {}, {}},
  };
  uint32_t uid = 0;
  auto references_of_reply = [&](const EmailMessage& answered) {
    mail = answered;
    keep(++uid);
    reply(uid);
    const mime::Message sent = mime::Message::parse(peer.messages().back()).value();
    EXPECT_EQ(sent.last_header("In-Reply-To")->message_ids(), std::vector<std::string>{"m@client.example"});
    const mime::Header& references = *sent.last_header("References");
    return std::pair(references.message_ids(), references.raw_value.size());
  };
  for (const Case& one : cases) {
    EmailMessage answered = mail;
    answered.in_reply_to = one.in_reply_to;
    answered.references = one.references;
    std::vector<std::string> expected = one.before;
    expected.push_back("m@client.example");
    EXPECT_EQ(references_of_reply(answered).first, expected);
  }

  // The thread's start, then the most recent ids, as many as fit on one line.
  EmailMessage answered = mail;
  answered.references = long_thread;
  auto [named, header_bytes] = references_of_reply(answered);
  ASSERT_THAT(named, SizeIs(testing::Gt(10)));
  EXPECT_EQ(named.front(), "0@client.example");
  EXPECT_EQ(named.back(), "m@client.example");
  named.pop_back();
  EXPECT_TRUE(std::equal(named.begin() + 1, named.end(), long_thread.end() - (std::ssize(named) - 1)));
  EXPECT_LE(header_bytes, 998U);
}

// Whoever wrote the mail may have named a recipient without a domain: the others still get their copy, while
// an address that the user types is still checked.
TEST_F(Replies, ToAllLeaveOutTheReceivedAddressesThatCannotBeWritten) {
  mail.to.push_back({{}, "bob"});
  mail.cc.push_back({{}, "jo@"});
  keep(7);
  compose::send_reply(services, alice, 7, "Cent euros.", {}, {}, true, {}, {}, {}, {}, {});
  EXPECT_THAT(text::lines(peer.messages().at(0)), Contains("Cc: zoe@client.example, marc@client.example"));
  EXPECT_EQ(failure_of([&] {
              compose::send_reply(services, alice, 7, "Cent euros.", {}, {}, true, {}, {}, {}, {{"bob"}}, {});
            }),
            "Adresse invalide : « bob ».");
  EXPECT_THAT(peer.messages(), SizeIs(1));
}

TEST_F(Replies, AreRefusedBeforeAnythingLeaves) {
  mail.from.email = "x@client.example>\r\nRCPT TO:<eve@example.test";
  keep(7);
  EXPECT_EQ(failure_of([&] { reply(8, {" \n"}); }), "la réponse est vide");
  EXPECT_EQ(failure_of([&] { reply(8); }), "mail introuvable");
  EXPECT_THAT(failure_of([&] { reply(7); }), StartsWith("envoi impossible : adresse invalide"));
  EXPECT_THAT(peer.commands(), IsEmpty());

  // Nothing left, so nothing holds the mail back from the reply that follows.
  mail.from.email = paul;
  keep(7);
  reply(7);
  EXPECT_THAT(peer.messages(), SizeIs(1));
}

TEST_F(Replies, CountAsSentWhateverTheDatabaseDoesAfterwards) {
  keep(7);
  store.run_script(R"(
      CREATE TRIGGER full BEFORE INSERT ON replies BEGIN SELECT raise(FAIL, 'disk full'); END;
      DROP TABLE reply_drafts)");
  reply(7);
  EXPECT_THAT(peer.messages(), SizeIs(1));
  EXPECT_THAT(store::past_replies(store, paul, {}, 3), SizeIs(1));
}

// Another process, or a backup tool, holds the database's write lock as the reply leaves: a mail still
// waiting for an answer, with its draft, would be answered a second time.
TEST_F(Replies, AreRecordedOnceAnotherProcessLetsGoOfTheDatabase) {
  keep(7);
  compose::store_reply_draft(store, alice, 7, "Cent", {}, {});
  Store other{store.file(), clock};
  SmtpPeer locking{{.on_message = [&] { other.run_script("BEGIN IMMEDIATE"); }}};
  store_account(*this, locking.account());
  auto sent = std::async(std::launch::async, [&] { reply(7); });
  clock.await_timer(Store::follow_up_pause);
  other.run_script("COMMIT");
  clock.advance(Store::follow_up_pause);
  sent.get();

  EXPECT_TRUE(store::load_stored_mail(store, alice, {}, 7).replied);
  EXPECT_FALSE(reply_drafts::find(store, alice, 7));
  EXPECT_THAT(store::past_replies(store, paul, {}, 3), SizeIs(1));
}

// The Telegram assistant's « envoie », or an agent's own process, that comes while the window sends the same
// draft: the mail is still waiting for an answer, with its draft, until the first reply has left.
TEST_F(Replies, AreRefusedWhileAnotherToTheSameMailIsLeaving) {
  Store other_store{store.file(), clock};
  Runtime other_process{other_store, clock, http, platform, maker};
  uint32_t uid = 0;
  for (const Services* second_sender : {&services, &other_process.services()}) {
    std::string second;
    std::atomic<bool> tried{false};
    SmtpPeer slow{{.on_message = [&] {
      if (!tried.exchange(true)) second = failure_of([&] { reply_from(*second_sender, uid); });
    }}};
    store_account(*this, slow.account());
    keep(++uid);
    reply(uid);
    EXPECT_EQ(second, "une réponse à ce mail est déjà en train de partir");
    EXPECT_THAT(slow.messages(), SizeIs(1));
    reply_from(*second_sender, uid);
    EXPECT_THAT(slow.messages(), SizeIs(2));
  }
}

// What the caller checks of the mail holds until the reply has left: no reply from elsewhere can start, let
// alone end, between the check and the send. A failed check sends nothing and lets the mail go.
TEST_F(Replies, RunTheCallersCheckOnceTheyHoldTheirMail) {
  Store other_store{store.file(), clock};
  Runtime other_process{other_store, clock, http, platform, maker};
  keep(7);
  auto reply_checked = [&](const compose::ReplyCheck& check) {
    return failure_of([&] {
      compose::send_reply_mail(services, {.account_id = alice, .uid = 7, .text = {"Cent euros."}}, check);
    });
  };
  EXPECT_EQ(reply_checked([](compose::Reply&) { fail("déjà envoyé"); }), "déjà envoyé");
  EXPECT_THAT(peer.messages(), IsEmpty());

  std::string meanwhile;
  EXPECT_EQ(reply_checked([&](compose::Reply& reply) {
              meanwhile = failure_of([&] { reply_from(other_process.services(), 7); });
              reply.attachments = {{.name = "devis.pdf", .mime = "application/pdf", .data = "%PDF"}};
            }),
            "(no failure)");
  EXPECT_EQ(meanwhile, "une réponse à ce mail est déjà en train de partir");
  EXPECT_THAT(peer.messages(), ElementsAre(HasSubstr("devis.pdf")));
}

// The process ended once the server had taken the reply, before the mail was marked answered: on the next
// start the mail still waits for an answer, but sending it again is refused until the claim is long void.
TEST_F(Replies, AreRefusedAfterAProcessEndedAsOneLeftUntilItsClaimIsVoid) {
  const std::filesystem::path left = profile.path() / "left.db";
  SmtpPeer ending{{.on_message = [&] {
    if (!std::filesystem::exists(left)) store.execute("VACUUM INTO ?1", left.string());
  }}};
  store_account(*this, ending.account());
  keep(7);
  reply(7);

  Store restarted_store{left, clock};
  Runtime restarted{restarted_store, clock, http, platform, maker};
  auto again = [&] { return failure_of([&] { reply_from(restarted.services(), 7); }); };
  EXPECT_FALSE(store::load_stored_mail(restarted_store, alice, {}, 7).replied);
  EXPECT_EQ(again(), "une réponse à ce mail est déjà en train de partir");
  clock.advance(std::chrono::hours(1));
  EXPECT_EQ(again(), "une réponse à ce mail est déjà en train de partir");
  clock.advance(std::chrono::hours(23));
  EXPECT_EQ(again(), "(no failure)");
  EXPECT_THAT(ending.messages(), SizeIs(2));
}

// A second thought, sent while the first reply still goes to Sent.
TEST_F(Replies, AreSentAgainOnceTheMailIsMarkedAnswered) {
  // Written on the peer's thread, and ordered before the read only by the end of its connection, which the
  // thread sanitizer cannot see.
  Guarded<std::string> second;
  LinePeer sent_folder{[&](PeerConnection&, std::size_t number) {
    if (number == 0) *second.lock() = failure_of([&] { reply(7); });
  }};
  AccountConfig copied = peer.account();
  copied.imap = {"imap.example.test", sent_folder.port()};
  store_account(*this, copied);
  keep(7);
  reply(7);
  EXPECT_EQ(second.copy(), "(no failure)");
  EXPECT_THAT(peer.messages(), SizeIs(2));
}

TEST_F(Replies, MarkNothingOfAnAccountRemovedWhileTheyLeft) {
  SmtpPeer removing{{.on_message = [this] { store::delete_account(store, alice); }}};
  store_account(*this, removing.account());
  keep(7);
  reply(7);
  EXPECT_THAT(removing.messages(), SizeIs(1));
  EXPECT_THAT(store.query<int>("SELECT count(*) FROM replies"), ElementsAre(0));
}

TEST_F(Replies, DraftsKeepWhatALaterSaveDoesNotMention) {
  put_file(profile.path() / "a.txt", "abc");
  const std::string kept = profile.path() / "a.txt";
  compose::store_reply_draft(store, alice, 7, "Un", "IA", "bref");
  reply_drafts::set_attachments(store, alice, 7, {"/dropped", kept});
  compose::keep_draft_attachments(store, alice, 7, {kept, "/etc/passwd"});
  compose::keep_draft_copies(store, alice, 7, {" a@x "}, {});
  EXPECT_EQ(failure_of([&] { compose::keep_draft_copies(store, alice, 7, {}, {"b c@x"}); }),
            "Adresse invalide : « b c@x ».");
  compose::store_reply_draft(store, alice, 7, " Deux ", {}, "long");

  EXPECT_THAT(json::write(reply_drafts::find(store, alice, 7)),
              HasSubstr(R"("body":" Deux ","ai_draft":"IA","instruction":"long","attachments":[")" + kept +
                        R"("],"cc":["a@x"],"bcc":[],)"));
  EXPECT_EQ(json::write(compose::reply_draft_files(store, alice, 7)),
            R"([{"path":")" + kept + R"(","name":"a.txt","size":3,"data":"YWJj"}])");
  EXPECT_FALSE(reply_drafts::find(store, bob, 7));
}

// The user may clear the text to type it again: what else the draft holds stays until it is taken away too.
TEST_F(Replies, ABlankTextRemovesOnlyADraftThatHoldsNothingElse) {
  struct Case {
    std::string held;
    std::function<void()> give, take;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, [] {}},
      {"a file", [&] { reply_drafts::set_attachments(store, alice, 7, {"/tmp/devis.pdf"}); },
       [&] { compose::keep_draft_attachments(store, alice, 7, {}); }},
      {"a copy", [&] { compose::keep_draft_copies(store, alice, 7, {paul}, {}); },
       [&] { compose::keep_draft_copies(store, alice, 7, {}, {}); }},
      {"a blind copy", [&] { compose::keep_draft_copies(store, alice, 7, {}, {paul}); },
       [&] { compose::keep_draft_copies(store, alice, 7, {}, {}); }},
  };
  for (const Case& held : cases) {
    compose::store_reply_draft(store, alice, 7, "Cent euros.", "Cent.", {});
    held.give();
    compose::store_reply_draft(store, alice, 7, " \n", {}, {});
    const std::optional<ReplyDraft> draft = reply_drafts::find(store, alice, 7);
    if (held.held == "nothing") {
      EXPECT_FALSE(draft);
      continue;
    }
    ASSERT_TRUE(draft) << held.held;
    EXPECT_EQ(draft->body, " \n");
    compose::store_reply_draft(store, alice, 7, "Deux cents euros.", {}, {});
    const ReplyDraft typed_again = reply_drafts::find(store, alice, 7).value();
    EXPECT_EQ(typed_again.ai_draft, "Cent.");
    EXPECT_EQ(std::tie(typed_again.attachments, typed_again.cc, typed_again.bcc),
              std::tie(draft->attachments, draft->cc, draft->bcc))
        << held.held;
    compose::store_reply_draft(store, alice, 7, "", {}, {});
    held.take();
    EXPECT_FALSE(reply_drafts::find(store, alice, 7)) << held.held;
  }
  compose::store_reply_draft(store, alice, 8, " ", {}, {});
  EXPECT_FALSE(reply_drafts::find(store, alice, 8));
}

// A reply may be given its copies before its text: closed then, it must not lose them.
TEST_F(Replies, CopiesBeginADraftThatHasNoTextYet) {
  compose::keep_draft_copies(store, alice, 7, {}, {});
  EXPECT_FALSE(reply_drafts::find(store, alice, 7));
  compose::keep_draft_copies(store, alice, 7, {}, {paul});
  const std::optional<ReplyDraft> draft = reply_drafts::find(store, alice, 7);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->body, "");
  EXPECT_THAT(draft->cc, IsEmpty());
  EXPECT_THAT(draft->bcc, ElementsAre(paul));
  compose::store_reply_draft(store, alice, 7, "Cent euros.", "Cent.", {});
  EXPECT_THAT(reply_drafts::find(store, alice, 7).value().bcc, ElementsAre(paul));
  compose::store_reply_draft(store, alice, 7, "", {}, {});
  compose::keep_draft_copies(store, alice, 7, {}, {});
  EXPECT_FALSE(reply_drafts::find(store, alice, 7));
}

// Reopened, a reply goes to those and with the signature that the user chose, not the composer's defaults.
TEST_F(Replies, DraftsKeepTheComposersChoicesUntilOthersAreMade) {
  auto choices = [&] {
    const ReplyDraft draft = reply_drafts::find(store, alice, 7).value();
    return std::pair(draft.reply_all, draft.signature);
  };
  compose::store_reply_draft(store, alice, 7, " ", {}, {}, {}, true, false);
  EXPECT_FALSE(reply_drafts::find(store, alice, 7));
  compose::store_reply_draft(store, alice, 7, "Cent euros.", {}, {});
  EXPECT_EQ(choices(), std::pair(std::optional<bool>(), std::optional<bool>()));
  compose::store_reply_draft(store, alice, 7, "Cent euros.", {}, {}, {}, true, false);
  compose::store_reply_draft(store, alice, 7, "Deux cents euros.", {}, {}, {}, {}, {});
  EXPECT_EQ(choices(), std::pair(std::optional(true), std::optional(false)));
  compose::store_reply_draft(store, alice, 7, "Deux cents euros.", {}, {}, {}, false, {});
  EXPECT_EQ(choices(), std::pair(std::optional(false), std::optional(false)));
  EXPECT_THAT(json::write(reply_drafts::find(store, alice, 7)),
              HasSubstr(R"("reply_all":false,"signature":false})"));
}

TEST_F(Replies, AreNotMarkedHandledForAnAccountThatIsNoLongerStored) {
  EXPECT_EQ(failure_of([&] { compose::mark_handled(store, bob, 2, true); }), "compte introuvable");
  store_account(*this, {.id = bob});
  store_mail(store, inbox_folder, 2, false, {.account_id = bob});
  EXPECT_FALSE(store::load_stored_mail(store, bob, {}, 2).replied);
}

// The composer shows the instruction again with the draft, and the reply memory pairs it with the model's
// text.
TEST_F(Replies, ADraftThatTheModelWritesAgainWithoutInstructionKeepsNoneOfTheLastOne) {
  auto instruction = [&] { return reply_drafts::find(store, alice, 7).value().instruction; };
  compose::store_reply_draft(store, alice, 7, "Court.", "Court.", "plus court");
  compose::store_reply_draft(store, alice, 7, "Court, merci.", {}, {});
  EXPECT_EQ(instruction(), "plus court");
  compose::store_reply_draft(store, alice, 7, "Bonjour Paul, merci pour votre demande.",
                             "Bonjour Paul, merci pour votre demande.", {});
  EXPECT_EQ(instruction(), std::nullopt);
}

TEST_F(Replies, DraftsAreListedWhileTheirMailAwaitsAnAnswer) {
  keep(1);
  keep(2);
  for (uint32_t uid : {1, 2, 3}) compose::store_reply_draft(store, alice, uid, "Texte", {}, {});
  compose::mark_handled(store, alice, 2, true);
  EXPECT_THAT(compose::list_reply_drafts(store), SizeIs(1));
  EXPECT_TRUE(reply_drafts::find(store, alice, 3)) << "undoing a move may bring its mail back";
  compose::mark_handled(store, alice, 2, false);
  EXPECT_THAT(compose::list_reply_drafts(store), SizeIs(2));
}

// The composer names its mail by the UID that it had when it opened, which the server may since have given to
// another mail by numbering the inbox afresh.
TEST_F(Replies, AComposerOpenWhileTheInboxIsRenumberedWritesItsOwnMailsDraftOrFails) {
  const std::optional<std::string> mine = mail.message_id;
  keep(5);
  compose::store_reply_draft(store, alice, 5, "Cent", {}, {}, mine);
  store::forget_folder(store, alice, "INBOX");
  EmailMessage other{.account_id = alice, .message_id = "autre@client.example", .from = {{}, paul}};
  auto draft_of = [&](uint32_t uid) { return reply_drafts::find(store, alice, uid); };
  const std::string renumbered =
      "le serveur a renuméroté la boîte de réception depuis que cette réponse est ouverte : elle n'est plus "
      "gardée. Copie-la, relève le compte, puis rouvre le mail.";
  const std::vector<std::function<void()>> writes = {
      [&] { compose::store_reply_draft(store, alice, 5, "Cent euros.", {}, {}, mine); },
      [&] { compose::store_reply_draft(store, alice, 5, " ", {}, {}, mine); },
      [&] { compose::delete_reply_draft(store, alice, 5, mine); },
      [&] { compose::keep_draft_copies(store, alice, 5, {"zoe@client.example"}, {}, mine); },
      [&] { compose::keep_draft_attachments(store, alice, 5, {}, mine); },
  };
  // Until the mail is stored again, and once its UID is another's.
  for (bool other_stored : {false, true}) {
    if (other_stored) {
      store_mail(store, "INBOX", 5, false, other);
      compose::store_reply_draft(store, alice, 5, "Pour l'autre", {}, {}, other.message_id);
      reply_drafts::set_attachments(store, alice, 5, {"/tmp/devis.pdf"});
    }
    for (const auto& write : writes) EXPECT_EQ(failure_of(write), renumbered) << other_stored;
  }
  EXPECT_EQ(draft_of(5).value().body, "Pour l'autre");
  EXPECT_THAT(draft_of(5)->attachments, ElementsAre("/tmp/devis.pdf"));

  // Stored again, the mail takes back its draft under its new UID, where the composer's writes go.
  keep(9);
  EXPECT_EQ(draft_of(9).value().body, "Cent");
  writes[0]();
  writes[3]();
  EXPECT_EQ(draft_of(9).value().body, "Cent euros.");
  EXPECT_THAT(draft_of(9)->cc, ElementsAre("zoe@client.example"));
  writes[2]();
  EXPECT_FALSE(draft_of(9));
  EXPECT_EQ(draft_of(5).value().body, "Pour l'autre");
  EXPECT_THAT(draft_of(5)->cc, IsEmpty());

  // A mail filed away keeps its draft under its UID, where undoing the move finds it.
  store::delete_message_row(store, alice, "INBOX", 9);
  compose::store_reply_draft(store, alice, 9, "Cent euros, livraison comprise.", {}, {}, mine);
  EXPECT_EQ(draft_of(9).value().body, "Cent euros, livraison comprise.");
}

// Sending, scheduling or having the model write go to the composer's mail under its new UID, and to no other.
TEST_F(Replies, AComposerOpenWhileTheInboxIsRenumberedAnswersItsOwnMailOrNothing) {
  const std::optional<std::string> mine = mail.message_id;
  keep(5);
  compose::store_reply_draft(store, alice, 5, "Cent", {}, {}, mine);
  store::forget_folder(store, alice, "INBOX");
  const EmailMessage other{.account_id = alice,
                           .message_id = "autre@client.example",
                           .from = {{}, "eve@example.test"},
                           .subject = "Facture",
                           .date = clock.now(),
                           .body_text = "Voici la facture."};
  ScriptedModel model(*this);
  model.always(ScriptedModel::says("Merci."));
  const std::vector<std::function<void()>> answers = {
      [&] { compose::send_reply(services, alice, 5, "Cent euros.", {}, {}, true, {}, {}, {}, {}, {}, mine); },
      [&] {
        scheduled::schedule_reply(services, alice, 5, "Cent euros.", {}, {}, true, {}, {}, {},
                                  "2026-03-11T08:00", {}, {}, mine);
      },
      [&] { compose::draft_reply(services, alice, 5, model.provider_id, {}, {}, mine); },
  };
  for (bool other_stored : {false, true}) {
    if (other_stored) {
      store_mail(store, "INBOX", 5, false, other);
      compose::store_reply_draft(store, alice, 5, "Pour l'autre", {}, {}, other.message_id);
    }
    for (const auto& answer : answers)
      EXPECT_THAT(failure_of(answer), StartsWith("le serveur a renuméroté la boîte de réception"))
          << other_stored;
  }
  EXPECT_THAT(peer.messages(), IsEmpty());
  EXPECT_THAT(store::list_scheduled_sends(store), IsEmpty());
  EXPECT_THAT(model.requests(), IsEmpty());
  EXPECT_FALSE(store::load_stored_mail(store, alice, {}, 5).replied);
  EXPECT_EQ(reply_drafts::find(store, alice, 5).value().body, "Pour l'autre");

  keep(9);
  answers[2]();
  EXPECT_THAT(model.requests().at(0).user, HasSubstr("Combien ?"));
  answers[0]();
  EXPECT_THAT(text::lines(peer.messages().at(0)),
              testing::IsSupersetOf({"Subject: Re: Devis", "To: Paul <Paul@client.example>",
                                     "Cc: zoe@client.example, marc@client.example"}));
  EXPECT_TRUE(store::load_stored_mail(store, alice, {}, 9).replied);
  EXPECT_FALSE(store::load_stored_mail(store, alice, {}, 5).replied);
  EXPECT_FALSE(reply_drafts::find(store, alice, 9));
  EXPECT_TRUE(reply_drafts::find(store, alice, 5));

  compose::store_reply_draft(store, alice, 9, "Cent", {}, {}, mine);
  answers[1]();
  EXPECT_THAT(store::list_scheduled_sends(store),
              ElementsAre(testing::Field(&ScheduledItem::uid, std::optional<uint32_t>(9))));
  EXPECT_FALSE(reply_drafts::find(store, alice, 9));
  EXPECT_TRUE(reply_drafts::find(store, alice, 5));
}

// It is logged as the listings log it, and its draft is kept.
TEST_F(Replies, ADraftWhoseMailDoesNotReadHidesNoOther) {
  for (uint32_t uid : {1, 2, 3}) {
    keep(uid);
    compose::store_reply_draft(store, alice, uid, "Texte", {}, {});
  }
  store.execute("UPDATE messages SET email = 'Secret{' WHERE uid = 2");
  testing::internal::CaptureStderr();
  EXPECT_THAT(mapped(compose::list_reply_drafts(store), [](const auto& listed) { return listed.row.uid; }),
              UnorderedElementsAre(1, 3));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[mails] compte " + alice + ", dossier « INBOX » : mail illisible laissé de côté, UID 2\n");
  EXPECT_TRUE(reply_drafts::find(store, alice, 2));
}

TEST_F(Replies, TheModelIsToldTheStyleTheHistoryAndTheInstruction) {
  mail.body_text = std::string(3999, 'x') + "éz";
  keep(7);
  keep(8);
  mail.subject = "Premier\ncontact";
  mail.date -= 48h;
  keep(3);
  store.execute(
      "INSERT INTO triage (account_id, folder, uid, classification, signals) VALUES (?1, 'INBOX', 7, ?2, "
      "'[]')",
      alice, json::write(Classification{.category = Category::cold_outreach}));
  store::set_setting(store, store::keys::writing,
                     WritingSettings{" Tutoie. ", {{"cold_outreach", "Sois sec."}}});
  store::remember_reply(store, {.sender = "x@y",
                                .category = Category::cold_outreach,
                                .subject = "Offre\nspéciale",
                                .ai_draft = "Non ",
                                .sent = "Non"});
  store::remember_reply(store, {.sender = "x@y", .category = Category::invoice, .sent = "Payé"});
  for (std::string sent : {"1", "2", "3"})
    store::remember_reply(store, {.sender = paul, .subject = "S", .sent = sent});
  store::remember_reply(
      store, {.sender = paul, .subject = "S", .instruction = "vite", .ai_draft = "IA", .sent = "4"});

  ScriptedModel model(*this);
  model.always(ScriptedModel::says("```text\nNon merci.\n```\n"));
  EXPECT_EQ(compose::draft_reply(services, alice, 7, model.provider_id, " refuse ", {}), "Non merci.");

  const ModelRequest request = model.requests().at(0);
  EXPECT_THAT(request.system, StartsWith("You write email replies on behalf of the user, Alice.\n"));
  EXPECT_THAT(
      request.system,
      HasSubstr("otherwise):\nTutoie.\nFor this kind of email: Sois sec.\n"
                "Earlier emails from this sender (context only):\n- 08/03/2026 — Premier contact\nReplies"));
  EXPECT_THAT(request.system, HasSubstr("blindly:\n<past_reply to this same sender, re: « S », user "
                                        "instruction: « vite », corrected by the user>\n4\n</past_reply>\n"));
  EXPECT_THAT(request.system, HasSubstr(">\n2\n</past_reply>\n<past_reply to another sender, same kind of "
                                        "email, re: « Offre spéciale »>\nNon\n</past_reply>\n"
                                        "Reply type « Démarchage — refus poli » : "));
  EXPECT_THAT(request.system,
              testing::EndsWith("(they take priority): refuse\nReturn only the body of the reply, without "
                                "subject line, quotes of the original or comments."));
  EXPECT_EQ(request.user,
            "<email>\nFrom: Paul <Paul@client.example>\nDate: 2026-03-10T09:00:00+00:00\nSubject: Devis\n\n" +
                std::string(3999, 'x') + "é\n</email>");
}

TEST_F(Replies, AnEarlierMailIsDatedOnTheDayItCameInParis) {
  keep(7);
  mail.date = from_unix_seconds(1'772'926'200);  // 23:30 UTC on 7 March, 00:30 on the 8th in Paris
  mail.subject = "Avant minuit";
  keep(3);
  ScriptedModel model(*this);
  model.always(ScriptedModel::says("Merci."));
  compose::draft_reply(services, alice, 7, model.provider_id, {}, {});
  EXPECT_THAT(model.requests().at(0).system, HasSubstr("\n- 08/03/2026 — Avant minuit\n"));
}

// A reply cut at the model's limit ends in mid-sentence, with nothing to tell the user so.
TEST_F(Replies, AnEmptyOrCutDraftIsAnErrorAndAnUnreachableServerIsNot) {
  keep(7, "Clients");
  ScriptedModel model(*this);
  model.once(ScriptedModel::says("```"));
  model.once(ScriptedModel::says_cut_short("```"));
  model.once(ScriptedModel::says_cut_short("Bonjour Paul,\n\nPour le devis, il me faudrait"));
  auto draft = [&] { compose::draft_reply(services, alice, 7, model.provider_id, {}, "Clients"); };
  EXPECT_EQ(failure_of(draft), "réponse inattendue du fournisseur : brouillon vide");
  EXPECT_THAT(failure_of(draft), StartsWith("réponse du modèle coupée avant la fin"));
  EXPECT_THAT(failure_of(draft), StartsWith("réponse du modèle coupée avant la fin"));
  EXPECT_THAT(model.requests().at(0).user, HasSubstr("Combien ?"));
}

TEST(SenderDisplayName, IsTheLabelElseMadeFromTheAddress) {
  EXPECT_EQ(compose::sender_display_name({.label = "Atelier", .email = "a@x"}), "Atelier");
  EXPECT_EQ(compose::sender_display_name({.label = "a@x", .email = "émile.du-pont_42@x"}), "Émile Du Pont");
}

}  // namespace
}  // namespace plivet::test
