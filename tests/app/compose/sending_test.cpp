#include "app/compose/sending.hpp"

#include <future>

#include "app/compose/attachments.hpp"
#include "app/compose/identity.hpp"
#include "app/compose/replies.hpp"
#include "app/compose/server_drafts.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/remote_folders.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/mime/message.hpp"
#include "mail/parse/message.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"
#include "support/mime_parts.hpp"
#include "support/smtp_peer.hpp"

namespace plivet::test {
namespace {

struct Sending : testing::Test, MailApp {
  Compose mail{.account_id = alice, .to = bob, .subject = " Devis ", .body = "Bonjour"};

  // Answers the recipients once the follow-up has ended.
  std::string send() {
    std::string recipients = compose::compose_send(services, mail);
    pass_sent_copy_waits(clock);
    services.tasks.wait_idle();
    return recipients;
  }

  std::string only_mail(std::string_view folder, const std::string& user = alice) {
    std::vector<FetchedMail> mails = server.mails(folder, user);
    if (mails.size() != 1) fail("{} holds {} mails", folder, mails.size());
    return mails.front().raw;
  }

  EmailMessage parsed(std::string_view raw) {
    return parse::parse_message(raw, alice, "1", clock.now()).value();
  }

  uint32_t cached_total(std::string_view path) {
    RemoteFolders folders = store::load_remote_folders(store, alice);
    return find_by(folders, &RemoteFolder::path, path)->total.value();
  }
};

TEST_F(Sending, DeliversTheMailWholeAndFilesOneCopy) {
  mailbox::fetch_server_folders(services, alice);
  compose::set_sender_name(store, alice, " Alice Étoile ");
  compose::set_signature(store, alice, "<b>Atelier Étoile</b>", true, false);
  const std::vector<std::string> files{random_bytes(600'000), "un\n.\ndeux\n", ".\r\n"};
  for (const std::string& bytes : files) mail.files.push_back({"pièce.txt", base64_encode(bytes)});
  mail.to = "Zoé <" + alice + ">";
  mail.bcc = bob;

  EXPECT_EQ(send(), "Zoé <alice@example.test>, bob@example.test");

  const std::string received = only_mail("INBOX", bob);
  EXPECT_THAT(received, Not(HasSubstr("Bcc:")));
  EXPECT_TRUE(mapped(parse::list_attachments(received), &Attachment::data) == files);
  EXPECT_EQ(parsed(received).from, (Address{"Alice Étoile", alice}));
  EXPECT_EQ(parsed(received).subject, "Devis");
  EXPECT_THAT(text::lines(text::trim(parsed(received).body_text)),
              ElementsAre("Bonjour", "", "-- ", "Atelier Étoile"));

  EXPECT_THAT(only_mail("Sent"), HasSubstr("\r\nBcc: bob@example.test\r\n"));
  EXPECT_THAT(server.uids("Sent", "SEEN"), SizeIs(1));
  EXPECT_EQ(store::list_mail_rows(store, alice, "Sent", 10).at(0).email.message_id,
            parsed(received).message_id);
  EXPECT_EQ(cached_total("Sent"), 1U);
  EXPECT_THAT(window.events("mail-filed"), ElementsAre("\"alice@example.test\""));
}

TEST_F(Sending, AddsNoCopyWhenTheServerFilesOneItself) {
  compose::compose_send(services, mail);
  clock.await_timer(1500ms);
  server.deliver_raw(only_mail("INBOX", bob), "Sent");
  clock.run_out(1500ms);
  services.tasks.wait_idle();
  EXPECT_THAT(server.uids("Sent"), SizeIs(1));
  EXPECT_THAT(store::list_mail_rows(store, alice, "Sent", 10), SizeIs(1));
}

TEST_F(Sending, SucceedsEvenIfTheCopyRunsOutOfTime) {
  auto sent = std::async(std::launch::async,
                         [&] { compose::send_mail_with_copy(services, compose::check_compose(mail)); });
  clock.await_timer(1500ms);
  clock.advance(20s);
  sent.get();
  EXPECT_THAT(server.uids("INBOX", "ALL", bob), SizeIs(1));
}

// The clock stands for a slow line: the time that it moves on is the time that the copy took to go up. The
// twenty seconds pass during the first wait for the server's own copy, since a move that ended the second
// wait and the small mail's limit at once would leave it to chance whether the copy, woken first, went up.
TEST_F(Sending, TheCopyOfALargeMailHasTheTimeToGoUpOnASlowLine) {
  const std::pair<std::size_t, std::size_t> cases[] = {{1'000, 0}, {3'000'000, 1}};
  for (auto [attachment_bytes, copies_in_sent] : cases) {
    mail.files = {{"plan.pdf", base64_encode(random_bytes(attachment_bytes))}};
    compose::compose_send(services, mail);
    clock.await_timer(1500ms);
    clock.advance(20s);
    // Only a copy that still has the time waits the second time.
    auto followed_up = std::async(std::launch::async, [&] { services.tasks.wait_idle(); });
    clock.run_out_for(3000ms, followed_up);
    EXPECT_THAT(server.uids("Sent"), SizeIs(copies_in_sent)) << attachment_bytes;
  }
}

TEST_F(Sending, AReplyFilesACopyThatKeepsItsBlindCopies) {
  store_mail(store, "INBOX", 7, false, {.account_id = alice, .from = {"Bob", bob}, .subject = "Devis"});
  auto sent = std::async(std::launch::async, [&] {
    compose::send_reply_mail(
        services, {.account_id = alice, .uid = 7, .text = {"Cent euros."}, .copies = {{}, {alice}}});
  });
  pass_sent_copy_waits(clock);
  sent.get();
  EXPECT_THAT(only_mail("INBOX", bob), Not(HasSubstr("Bcc:")));
  EXPECT_THAT(only_mail("Sent"), HasSubstr("\r\nBcc: alice@example.test\r\n"));
}

TEST_F(Sending, ForwardsTheTextAndTheFilesAndLeavesTheOriginalUnread) {
  smtp::Headers original{.from = {"Paul", "paul@client.example"},
                         .to = {{"Alice", alice}},
                         .subject = "Facture",
                         .message_id = "<f@client.example>",
                         .date = parse_rfc3339("2026-03-02T09:30:00+02:00").value()};
  uint32_t uid = server.deliver_raw(
      smtp::build_body(original, {.text = "Ci-joint.", .attachments = {{"f.pdf", "application/pdf", "%PDF"}}})
          .sending_form);
  compose::set_signature(store, alice, "Atelier", true, false);
  mail.subject = "";
  mail.forward = {"INBOX", uid};
  mail.files = {{"note.txt", "YQ=="}};
  send();

  const std::string received = only_mail("INBOX", bob);
  EXPECT_EQ(parsed(received).subject, "Fwd: Facture");
  EXPECT_THAT(
      text::lines(parsed(received).body_text),
      ElementsAre("Bonjour", "", "---------- Message transféré ----------", "De : Paul <paul@client.example>",
                  "Date : 02/03/2026 08:30", "Objet : Facture", "À : alice@example.test", "", "Ci-joint."));
  EXPECT_THAT(mapped(parse::list_attachments(received), &Attachment::name), ElementsAre("f.pdf", "note.txt"));
  EXPECT_THAT(server.uids("INBOX", "UNSEEN"), ElementsAre(uid));

  mail.files = {{"big.zip", base64_encode(std::string(compose::max_attachment_bytes, 'x'))}};
  EXPECT_THAT(failure_of([&] { send(); }), StartsWith("Les pièces jointes dépassent 18 Mo"));
  mail.files.clear();
  for (uint32_t gone : {0U, uid + 1}) {
    mail.forward->uid = gone;
    EXPECT_EQ(failure_of([&] { send(); }), "mail à transférer introuvable : il a peut-être été déplacé");
  }
}

TEST_F(Sending, AForwardChosenBeforeItsFolderWasRenumberedSendsNoOtherMail) {
  mail.subject = "";
  mail.forward = {"INBOX", server.deliver({.subject = "Salaires"})};
  const uint32_t numbering = server.session().examine("INBOX").uid_validity;
  // The list the mail was chosen from was read under another numbering: the UID may name another mail now.
  store::save_folder_state(store, alice, "INBOX", {.uid_validity = numbering + 1, .last_uid = 1});

  EXPECT_EQ(failure_of([&] { send(); }), "mail à transférer introuvable : il a peut-être été déplacé");
  EXPECT_THAT(server.mails("INBOX", bob), IsEmpty());

  store::save_folder_state(store, alice, "INBOX", {.uid_validity = numbering, .last_uid = 1});
  send();
  EXPECT_EQ(parsed(only_mail("INBOX", bob)).subject, "Fwd: Salaires");
}

TEST_F(Sending, ForwardsTextFilesInTheCharsetTheyCameIn) {
  const std::string original =
      "From: paul@client.example\r\nSubject: Notes\r\nMessage-ID: <n@client.example>\r\n" +
      multipart("mixed", {part("text/plain", "Voici."),
                          part("text/plain; charset=ISO-8859-1; name=latin.txt\r\n"
                               "Content-Transfer-Encoding: quoted-printable",
                               "caf=E9"),
                          part("text/csv; charset=\"utf-8\"; name=table.csv", "prix;café"),
                          part("text/plain; charset=\"x\r\n y\"; name=odd.txt", "a"),
                          part("text/plain; name=plain.txt", "b")});
  mail.forward = {"INBOX", server.deliver_raw(original)};
  send();

  const mime::Message received = mime::Message::parse(only_mail("INBOX", bob)).value();
  auto described = [](const mime::Part& file) {
    return std::tuple(file.file_name().value_or(""), file.type_parameter("charset"), file.text());
  };
  using Described = std::tuple<std::string, std::optional<std::string>, std::string>;
  EXPECT_THAT(
      mapped(received.attachments(), described),
      ElementsAre(Described{"latin.txt", "ISO-8859-1", "café"}, Described{"table.csv", "utf-8", "prix;café"},
                  Described{"odd.txt", std::nullopt, "a"}, Described{"plain.txt", std::nullopt, "b"}));
  EXPECT_EQ(received.attachments().at(0).content(), "caf\xE9");
}

// The forward passes the mail on as text: the pictures that its page showed go with it as files, in their
// place among the others.
TEST_F(Sending, AForwardBringsThePicturesThatTheForwardedMailShows) {
  const std::string original =
      "From: paul@client.example\r\nSubject: Plan\r\nMessage-ID: <p@client.example>\r\n" +
      multipart(
          "mixed",
          {multipart("related", {part("text/html", R"(<p>Le plan :</p><img src="cid:plan@client.example">)"),
                                 part("image/png; name=plan.png\r\nContent-ID: <plan@client.example>\r\n"
                                      "Content-Transfer-Encoding: base64",
                                      base64_encode("PNG du plan"))}),
           part("application/pdf; name=devis.pdf", "%PDF")});
  mail.forward = {"INBOX", server.deliver_raw(original)};
  send();

  const std::vector<Attachment> received = parse::list_attachments(only_mail("INBOX", bob));
  EXPECT_THAT(mapped(received, &Attachment::name), ElementsAre("plan.png", "devis.pdf"));
  EXPECT_EQ(received.at(0).data, "PNG du plan");
}

TEST_F(Sending, ADraftKeepsItsFilesAndBccUntilItIsSentAndThenGoesToTheBin) {
  compose::set_signature(store, alice, R"(Atelier<img src="data:image/png;base64,UE5H">)", true, true);
  Compose first{
      .account_id = alice, .bcc = bob, .body = "Bon", .files = {{"plan.txt", base64_encode("a\nb")}}};
  EXPECT_EQ(compose::compose_draft(services, first), "Drafts");

  // The composer shows the draft's text, signature included, and its blind copies.
  mail.to = alice;
  mail.body = parsed(only_mail("Drafts")).body_text;
  mail.draft = {"Drafts", server.uids("Drafts", "DRAFT SEEN").at(0)};
  mail.bcc = text::join(
      mapped(compose::draft_bcc(services, alice, "Drafts", mail.draft->uid), &Address::email), ", ");
  compose::compose_draft(services, mail);
  EXPECT_EQ(cached_total("Drafts"), 1U);
  EXPECT_EQ(cached_total("Trash"), 1U);
  EXPECT_THAT(failure_of([&] { send(); }), StartsWith("ce mail n'est plus sur le serveur"));

  mail.draft->uid = server.uids("Drafts").at(0);
  mail.cc = "nobody@example.test";
  EXPECT_THAT(failure_of([&] { send(); }), HasSubstr("nobody@example.test"));
  EXPECT_THAT(server.uids("Drafts"), SizeIs(1));

  mail.cc = "";
  send();
  const std::string received = only_mail("INBOX", bob);
  EXPECT_THAT(mapped(parse::list_attachments(received), &Attachment::data), ElementsAre("a\nb"));
  EXPECT_THAT(text::lines(text::trim(parsed(received).body_text)), ElementsAre("Bon", "", "-- ", "Atelier"));
  EXPECT_THAT(server.uids("Drafts"), IsEmpty());
  EXPECT_THAT(server.uids("Trash"), SizeIs(2));
}

TEST_F(Sending, AReopenedDraftGoesToNoBlindCopyThatTheUserTookAway) {
  compose::compose_draft(services,
                         {.account_id = alice, .to = alice, .bcc = "Bob <" + bob + ">", .body = "Bon"});
  mail.to = alice;
  mail.draft = {"Drafts", server.uids("Drafts").at(0)};
  EXPECT_THAT(compose::draft_bcc(services, alice, "Drafts", mail.draft->uid),
              ElementsAre(Address{"Bob", bob}));

  send();
  EXPECT_THAT(server.mails("INBOX", bob), IsEmpty());
  EXPECT_THAT(only_mail("Sent"), Not(HasSubstr("Bcc:")));
}

TEST_F(Sending, AReplyKeptInDraftsStaysInItsThreadAndLeavesNoCopyBehindOnceSent) {
  mailbox::fetch_server_folders(services, alice);
  store_mail(store, "Archives", 7, true,
             {.account_id = alice,
              .message_id = "m@client.example",
              .references = {"r@client.example"},
              .from = {"Bob", bob},
              .subject = "Devis",
              .date = clock.now()});
  mail.subject = "Re: Devis";
  mail.answers = ForwardOf{"Archives", 7};
  compose::compose_draft(services, mail);
  EXPECT_THAT(text::lines(only_mail("Drafts")),
              testing::IsSupersetOf(
                  {"In-Reply-To: <m@client.example>", "References: <r@client.example> <m@client.example>"}));

  // Kept again, it takes the place of its first copy.
  mail.body = "Bonjour, cent euros.";
  compose::compose_draft(services, mail);
  EXPECT_THAT(parsed(only_mail("Drafts")).body_text, StartsWith("Bonjour, cent euros."));

  auto sent = std::async(std::launch::async, [&] {
    compose::send_reply_mail(services,
                             {.account_id = alice, .folder = "Archives", .uid = 7, .text = {mail.body}});
  });
  pass_sent_copy_waits(clock);
  sent.get();
  EXPECT_THAT(text::lines(only_mail("INBOX", bob)), Contains("In-Reply-To: <m@client.example>"));
  EXPECT_THAT(server.uids("Drafts"), IsEmpty());
  EXPECT_THAT(server.uids("Trash"), SizeIs(2));
}

// A server without special-use attributes may list a parent named like the bin, which only holds folders.
TEST_F(Sending, AReplacedDraftGoesToTheBinThatOpens) {
  server.session().create("Deleted Items");
  store::save_remote_folders(store, alice,
                             {{.path = "Drafts", .name = "Drafts", .role = FolderRole::drafts},
                              {.path = "Corbeille", .role = FolderRole::trash, .selectable = false},
                              {.path = "Deleted Items", .role = FolderRole::trash, .total = 0}});
  Compose draft{.account_id = alice, .to = bob, .body = "Un"};
  compose::compose_draft(services, draft);
  draft.draft = {"Drafts", server.uids("Drafts").at(0)};
  compose::compose_draft(services, draft);

  EXPECT_THAT(server.uids("Drafts"), SizeIs(1));
  EXPECT_THAT(server.uids("Deleted Items"), SizeIs(1));
  EXPECT_EQ(cached_total("Deleted Items"), 1U);
}

TEST_F(Sending, ADraftOnTheServerIsSavedWhateverTheDatabaseDoesAfterwards) {
  mailbox::fetch_server_folders(services, alice);
  Compose draft{.account_id = alice, .to = bob, .body = "Un"};
  compose::compose_draft(services, draft);
  store.run_script(R"(
      CREATE TRIGGER full BEFORE UPDATE ON remote_folders BEGIN SELECT raise(FAIL, 'disk full'); END;
      CREATE TRIGGER locked BEFORE DELETE ON messages BEGIN SELECT raise(FAIL, 'locked'); END)");

  // Told of a failure, the user would save it again and find it twice.
  draft.body = "Deux";
  draft.draft = {"Drafts", server.uids("Drafts").at(0)};
  EXPECT_EQ(compose::compose_draft(services, draft), "Drafts");
  EXPECT_THAT(
      mapped(server.mails("Drafts"), [&](const FetchedMail& saved) { return parsed(saved.raw).body_text; }),
      ElementsAre(StartsWith("Deux")));
  EXPECT_THAT(server.uids("Trash"), SizeIs(1));
}

TEST_F(Sending, ADraftSavedAfterDraftsWasRenumberedBinsNoOtherDraft) {
  mailbox::fetch_server_folders(services, alice);
  compose::compose_draft(services, mail);
  const uint32_t numbering = server.session().examine("Drafts").uid_validity;
  store::save_folder_state(store, alice, "Drafts", {.uid_validity = numbering + 1, .last_uid = 1});

  // The UID of the draft it replaces may name another draft now.
  mail.draft = {"Drafts", server.uids("Drafts").at(0)};
  EXPECT_THAT(failure_of([&] { compose::compose_draft(services, mail); }),
              StartsWith("ce mail n'est plus sur le serveur"));
  EXPECT_THAT(server.uids("Drafts"), SizeIs(1));
  EXPECT_THAT(server.uids("Trash"), IsEmpty());
}

// The server numbers Drafts afresh between the fetch of the draft that the mail replaces and its move.
TEST(SendingOnAScriptedServer, ADraftSavedWhileDraftsIsRenumberedBinsNoOtherDraft) {
  const std::string replaced = "From: alice@example.test\r\nTo: bob@example.test\r\n\r\nBonjour\r\n";
  const Dialogue fetch{R"(C: EXAMINE "Drafts")",
                       "S: * OK [UIDVALIDITY 9] .",
                       "S: OK",
                       "C: UID FETCH 7 (UID FLAGS BODY.PEEK[])",
                       "S: * 1 FETCH (UID 7 FLAGS (\\Draft) BODY[] " + imap_literal(replaced) + ")",
                       "S: OK"};
  const Dialogue save{R"(C: APPEND "Drafts" (\Draft \Seen) ...)",
                      "S: OK",
                      "C: CAPABILITY",
                      "S: * CAPABILITY MOVE",
                      "S: OK",
                      R"(C: SELECT "Drafts")",
                      "S: * OK [UIDVALIDITY 10] .",
                      "S: OK",
                      "C: UNSELECT",
                      "S: OK"};
  TestApp app;
  ImapPeer peer(std::vector<Dialogue>{fetch, save});
  store_account(app, peer.account());
  store::save_remote_folders(app.store, alice,
                             {{.path = "Drafts", .name = "Drafts", .role = FolderRole::drafts, .total = 1},
                              {.path = "Trash", .name = "Trash", .role = FolderRole::trash, .total = 0}});
  store::save_folder_state(app.store, alice, "Drafts", {.uid_validity = 9, .last_uid = 7});

  EXPECT_EQ(
      compose::compose_draft(
          app.services, {.account_id = alice, .to = bob, .body = "Bonjour", .draft = ForwardOf{"Drafts", 7}}),
      "Drafts");
  peer.await_end();
}

TEST_F(Sending, NeverBinsAMailThatIsNoDraft) {
  mail.draft = {"INBOX", server.deliver({})};
  compose::compose_draft(services, mail);
  EXPECT_EQ(failure_of([&] { compose::discard_draft(services, alice, "INBOX", mail.draft->uid); }),
            "seuls les brouillons se retirent ainsi");
  EXPECT_THAT(server.uids("INBOX"), SizeIs(1));
}

}  // namespace
}  // namespace plivet::test
