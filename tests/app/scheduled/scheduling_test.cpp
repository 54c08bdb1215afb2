#include "app/scheduled/scheduling.hpp"

#include <future>

#include "app/compose/replies.hpp"
#include "app/compose/sending.hpp"
#include "app/compose/server_drafts.hpp"
#include "app/scheduled/worker.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/marks.hpp"
#include "app/store/reply_drafts.hpp"
#include "app/store/scheduled_sends.hpp"
#include "mail/imap/operations.hpp"
#include "mail/parse/message.hpp"
#include "support/mail_server.hpp"
#include "support/smtp_peer.hpp"

namespace plivet::test {
namespace {

std::string stored_job(Store& store) {
  return store.query_one<std::string>("SELECT job FROM scheduled_sends").value();
}

TEST(Scheduling, StoresAMailInItsLastingForm) {
  TestApp app;
  store_account(app, {.id = "a", .email = "a@x"});
  Compose mail{.account_id = "a",
               .to = "b@x",
               .bcc = "c@x",
               .subject = "Devis",
               .body = " Un\n\n deux ",
               .files = {{"a.txt", "YQ=="}},
               .forward = {{"INBOX", 42}}};
  EXPECT_EQ(failure_of([&] { scheduled::schedule_mail(app.services, {}, " "); }), "heure d'envoi manquante");
  EXPECT_EQ(scheduled::schedule_mail(app.services, mail, "2026-03-30T08:05"),
            "Programmé pour lundi 30 mars à 08:05 : « Devis » à b@x, c@x. Plivet l'enverra à cette heure-là "
            "s'il est ouvert (sinon dès sa réouverture).");

  EXPECT_EQ(
      stored_job(app.store),
      R"({"kind":"mail","account_id":"a","to":["b@x"],"cc":[],"bcc":["c@x"],"subject":"Devis","body":" Un\n\n deux ",)"
      R"("forward":["INBOX",42],"signature":null,"files":[{"name":"a.txt","mime":"text/plain","data":"YQ=="}],"urgent":false})");
  ScheduledItem item = store::list_scheduled_sends(app.store).at(0);
  EXPECT_EQ(item.send_at, "2026-03-30T06:05:00Z");
  EXPECT_EQ(item.preview, "Un deux");

  scheduled::cancel_scheduled(app.services, item.id);
  EXPECT_EQ(failure_of([&] { scheduled::cancel_scheduled(app.services, item.id); }),
            "cet envoi est déjà parti, ou en train de partir");
  EXPECT_THAT(app.window.events("scheduled-changed"), SizeIs(2));
}

// Scheduled, a mail that the send would refuse would only fail later, five times, where the user no longer
// looks.
TEST(Scheduling, RefusesAtOnceWithTheSendsErrorAnAddressThatCannotBeWritten) {
  SmtpPeer peer({});
  TestApp app;
  store_account(app, peer.account());
  const std::string accented = "\xC3\xA9lodie@x";
  const std::string too_long = std::string(65, 'a') + "@x";
  store_mail(app.store, "INBOX", 7, true, {.account_id = alice, .message_id = "m@x", .from = {{}, "p@x"}});
  store_mail(app.store, "INBOX", 8, true, {.account_id = alice, .message_id = "n@x", .from = {{}, too_long}});
  struct Case {
    std::string name;
    std::string address;
    std::function<void()> send;
    std::function<void()> schedule;
  };
  auto reply_all = [&](std::string name, std::string address, uint32_t uid, compose::OptionalTexts cc = {}) {
    return Case{name, address,
                [&app, uid, cc] {
                  compose::send_reply(app.services, alice, uid, "Oui", {}, {}, true, {}, {}, false, cc, {});
                },
                [&app, uid, cc] {
                  scheduled::schedule_reply(app.services, alice, uid, "Oui", {}, {}, true, {}, {}, false,
                                            "2026-03-11T08:00", cc, {});
                }};
  };
  const Compose mail{.account_id = alice, .to = "b@x, " + too_long, .subject = "Devis", .body = "Un"};
  const Case cases[] = {
      reply_all("a copy that the user typed", accented, 7, {{accented}}),
      reply_all("its sender", too_long, 8),
      {"a new mail", too_long, [&] { compose::compose_send(app.services, mail); },
       [&] { scheduled::schedule_mail(app.services, mail, "2026-03-11T08:00"); }},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const std::string refusal = failure_of(one.send);
    EXPECT_THAT(refusal, StartsWith("envoi impossible : adresse invalide " + one.address));
    EXPECT_EQ(failure_of(one.schedule), refusal);
  }
  EXPECT_THAT(store::list_scheduled_sends(app.store), IsEmpty());
  EXPECT_THAT(app.window.events("scheduled-changed"), IsEmpty());
  EXPECT_THAT(peer.commands(), IsEmpty());
}

TEST(Scheduling, AReplyTakesThePlaceOfItsDraftAndAnswersItsMailEvenFiledOrRenumbered) {
  SmtpPeer peer({});
  TestApp app;
  store_account(app, peer.account());
  auto schedule = [&] {
    scheduled::schedule_reply(app.services, alice, 7, "Oui", "IA", {}, true, {}, {}, false,
                              "2026-03-11T08:00", {}, {});
  };
  reply_drafts::save(app.store, alice, 7, "Oui", {}, {});
  EXPECT_EQ(failure_of(schedule), "mail introuvable");
  EXPECT_TRUE(reply_drafts::find(app.store, alice, 7));

  const EmailMessage answered{
      .account_id = alice, .message_id = "m@x", .from = {{}, "p@x"}, .cc = {{{}, "z@x"}}, .subject = "Devis"};
  store_mail(app.store, "INBOX", 7, true, answered);
  schedule();
  EXPECT_FALSE(reply_drafts::find(app.store, alice, 7));
  EXPECT_THAT(stored_job(app.store),
              StartsWith(R"({"kind":"reply","account_id":"alice@example.test","folder":"INBOX","uid":7,)"
                         R"("body":"Oui","ai_draft":"IA","instruction":null,"cc":["z@x"],"bcc":[],)"
                         R"("signature":false,"files":[],"answered":{)"));
  EXPECT_THAT(
      json::write(store::list_scheduled_sends(app.store)),
      HasSubstr(
          R"("kind":"reply","recipients":"p@x, z@x","subject":"Re: Devis","preview":"Oui","folder":"INBOX","uid":7)"));

  // Filed away before its reply leaves; then, another time, its UID given to another mail.
  store::delete_message_row(app.store, alice, "INBOX", 7);
  store_mail(app.store, "Clients", 3, true, answered);
  EmailMessage look_alike = answered;
  look_alike.from.email = "imposteur@x";
  store_mail(app.store, "Junk", 3, true, look_alike);
  scheduled::send_scheduled_now(app.services, 1);
  EXPECT_TRUE(store::load_stored_mail(app.store, alice, "Clients", 3).replied);
  EXPECT_FALSE(store::load_stored_mail(app.store, alice, "Junk", 3).replied);
  store_mail(app.store, "INBOX", 7, true, answered);
  schedule();
  store::delete_message_row(app.store, alice, "INBOX", 7);
  store_mail(app.store, "INBOX", 7, false, {.account_id = alice, .message_id = "n@x", .from = {{}, "n@x"}});
  reply_drafts::save(app.store, alice, 7, "Pour n", {}, {});
  scheduled::send_scheduled_now(app.services, 2);

  EXPECT_THAT(peer.messages(),
              Each(HasSubstr("To: p@x\r\nCc: z@x\r\nIn-Reply-To: <m@x>\r\nReferences: <m@x>\r\n")));
  EXPECT_THAT(peer.messages(), SizeIs(2));
  EXPECT_FALSE(store::load_stored_mail(app.store, alice, {}, 7).replied);
  EXPECT_TRUE(reply_drafts::find(app.store, alice, 7));
}

TEST(Scheduling, AReplySentWhileItsMailIsSetAsideByARenumberingMarksItOnceItIsBack) {
  SmtpPeer peer({});
  TestApp app;
  store_account(app, peer.account());
  const EmailMessage answered{
      .account_id = alice, .message_id = "m@x", .from = {{}, "p@x"}, .subject = "Devis"};
  store_mail(app.store, "INBOX", 7, true, answered);
  scheduled::schedule_reply(app.services, alice, 7, "Oui", {}, {}, false, {}, {}, false, "2026-03-11T08:00",
                            {}, {});

  store::forget_folder(app.store, alice, "INBOX");
  scheduled::send_scheduled_now(app.services, 1);
  store_mail(app.store, "INBOX", 2, true, answered);

  EXPECT_THAT(peer.messages(), ElementsAre(HasSubstr("In-Reply-To: <m@x>")));
  EXPECT_TRUE(store::load_stored_mail(app.store, alice, "INBOX", 2).replied);
  EXPECT_THAT(app.store.query<int>("SELECT uid FROM replies"), ElementsAre(2));
}

TEST(Scheduling, AReplyThatLeftTakesAwayTheDraftOfItsMailWhereverItIsKnownNow) {
  SmtpPeer peer({});
  TestApp app;
  store_account(app, peer.account());
  const EmailMessage answered{
      .account_id = alice, .message_id = "m@x", .from = {{}, "p@x"}, .subject = "Devis"};
  auto schedule = [&](uint32_t uid) {
    scheduled::schedule_reply(app.services, alice, uid, "Oui", {}, {}, false, {}, {}, false,
                              "2026-03-11T08:00", {}, {});
  };

  // Taken out of the inbox and back, the mail has another UID, under which the user wrote again.
  store_mail(app.store, "INBOX", 7, true, answered);
  schedule(7);
  store::delete_message_row(app.store, alice, "INBOX", 7);
  store_mail(app.store, "INBOX", 9, true, answered);
  reply_drafts::save(app.store, alice, 9, "Oui, et…", {}, {});
  scheduled::send_scheduled_now(app.services, 1);
  EXPECT_TRUE(store::load_stored_mail(app.store, alice, {}, 9).replied);
  EXPECT_FALSE(reply_drafts::find(app.store, alice, 9));

  // Written after the reply was scheduled, the draft waits aside with its mail through a renumbering.
  schedule(9);
  reply_drafts::save(app.store, alice, 9, "Oui, et…", {}, {});
  store::forget_folder(app.store, alice, "INBOX");
  scheduled::send_scheduled_now(app.services, 2);
  store_mail(app.store, "INBOX", 2, true, answered);
  EXPECT_TRUE(store::load_stored_mail(app.store, alice, {}, 2).replied);
  EXPECT_FALSE(reply_drafts::find(app.store, alice, 2));
  EXPECT_THAT(peer.messages(), SizeIs(2));
}

TEST(Scheduling, AReopenedDraftLosesNothingWhenItIsBinnedBeforeTheMailLeaves) {
  MailApp app;
  compose::save_draft_to_server(app.services,
                                {.account_id = alice,
                                 .bcc = {bob},
                                 .attachments = {{"plan.pdf", "application/pdf", "%PDF\n"},
                                                 {"notes.txt", "text/plain", "caf\xE9", "iso-8859-1"}},
                                 .reply_ids = {{"m@x", {"r@x", "m@x"}}}});
  const ForwardOf draft{"Drafts", app.server.uids("Drafts").at(0)};
  const Compose mail{.account_id = alice, .to = alice, .bcc = bob, .subject = "Re: Plan", .draft = draft};
  scheduled::schedule_mail(app.services, mail, "2026-03-11T08:00");
  compose::discard_draft(app.services, alice, draft.folder, draft.uid);

  EXPECT_THAT(failure_of([&] { scheduled::schedule_mail(app.services, mail, "2026-03-11T08:00"); }),
              StartsWith("ce mail n'est plus sur le serveur"));
  EXPECT_THAT(store::list_scheduled_sends(app.store), SizeIs(1));

  auto sent = std::async(std::launch::async, [&] { scheduled::send_scheduled_now(app.services, 1); });
  pass_sent_copy_waits(app.clock);
  sent.get();
  const std::string received = app.server.mails("INBOX", bob).at(0).raw;
  EXPECT_THAT(received, HasSubstr("In-Reply-To: <m@x>\r\nReferences: <r@x> <m@x>\r\n"));
  const std::vector<Attachment> files = parse::list_attachments(received);
  EXPECT_EQ(files.at(0).data, "%PDF\n");
  EXPECT_EQ(std::tie(files.at(1).data, files.at(1).charset), std::tuple("caf\xE9", "iso-8859-1"));
  EXPECT_THAT(app.server.uids("Sent"), SizeIs(1));
}

void store_from_server(MailApp& app, std::string_view folder, uint32_t uid) {
  const std::string raw = imap::fetch_raw_message_uid(app.server.session(), folder, uid).value();
  store_mail(app.store, folder, uid, false,
             parse::parse_message(raw, alice, std::to_string(uid), app.clock.now()).value());
}

std::vector<std::string> subjects_received(MailApp& app) {
  return mapped(app.server.mails("INBOX", bob), [](const FetchedMail& received) {
    return parse::parse_message(received.raw, bob, "1", {}).value().subject;
  });
}

TEST(Scheduling, AForwardSendsItsOwnMailEvenFiledOrRenumberedAndNeverAnother) {
  MailApp app;
  auto send_now = [&](int64_t id) {
    auto sent = std::async(std::launch::async, [&] { scheduled::send_scheduled_now(app.services, id); });
    pass_sent_copy_waits(app.clock);
    sent.get();
  };
  const uint32_t chosen = app.server.deliver({.subject = "Facture", .message_id = "f@client.example"});
  const uint32_t other = app.server.deliver({.from = "z@autre.example", .subject = "Autre"});
  store_from_server(app, "INBOX", chosen);
  const Compose mail{.account_id = alice, .to = bob, .forward = {{"INBOX", chosen}}};
  scheduled::schedule_mail(app.services, mail, "2026-03-11T08:00");
  scheduled::schedule_mail(app.services, mail, "2026-03-11T08:00");
  EXPECT_THAT(stored_job(app.store), HasSubstr(R"("forwarded":{)"));

  // Filed before it leaves; then, for the second, its UID given to another mail and the filed copy unknown.
  const uint32_t filed = imap::move_messages(app.server.session(), "INBOX", {chosen}, archive_folder);
  store::delete_message_row(app.store, alice, "INBOX", chosen);
  store_from_server(app, archive_folder, filed);
  send_now(1);
  app.store.execute("UPDATE scheduled_sends SET job = json_replace(job, '$.forward[1]', ?1)", other);
  store::delete_message_row(app.store, alice, archive_folder, filed);
  EXPECT_EQ(failure_of([&] { scheduled::send_scheduled_now(app.services, 2); }),
            "mail à transférer introuvable : il a peut-être été déplacé");

  EXPECT_THAT(subjects_received(app), ElementsAre("Fwd: Facture"));
}

TEST(Scheduling, AForwardWaitsOutARenumberingAndLeavesOnTimeFromWhereItWasFiledMeanwhile) {
  MailApp app;
  const uint32_t chosen = app.server.deliver({.subject = "Facture", .message_id = "f@client.example"});
  store_from_server(app, "INBOX", chosen);
  scheduled::schedule_mail(app.services, {.account_id = alice, .to = bob, .forward = {{"INBOX", chosen}}},
                           "2026-03-11T08:00");
  store::forget_folder(app.store, alice, "INBOX");
  const uint32_t filed = imap::move_messages(app.server.session(), "INBOX", {chosen}, archive_folder);
  store_from_server(app, archive_folder, filed);

  app.clock.set("2026-03-12T00:00:00Z");
  ASSERT_THAT(store::due_sends(app.store, app.clock.now()), SizeIs(1));
  auto sent = std::async(std::launch::async, [&] { scheduled::send_due_mail(app.services); });
  pass_sent_copy_waits(app.clock);
  sent.get();
  EXPECT_THAT(store::list_scheduled_sends(app.store), IsEmpty());
  EXPECT_THAT(subjects_received(app), ElementsAre("Fwd: Facture"));
}

}  // namespace
}  // namespace plivet::test
