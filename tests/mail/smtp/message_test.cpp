#include "mail/smtp/message.hpp"

#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/mime/message.hpp"
#include "mail/smtp/headers.hpp"
#include "support/expect.hpp"

namespace plivet::test {
namespace {

using testing::Each;

smtp::Headers some_headers() {
  return {
      .from = {"Alice", "alice@example.test"},
      .to = {{std::nullopt, "bob@example.test"}},
      .subject = "Devis",
      .message_id = "<1@example.test>",
      .date = from_unix_seconds(1773133200),
  };
}

mime::Message read_back(const smtp::Headers& headers, const smtp::Body& body) {
  return mime::Message::parse(smtp::build_body(headers, body).sending_form).value();
}

std::vector<std::string> texts_of(const smtp::Body& body) {
  return mapped(read_back(some_headers(), body).parts(),
                [](const mime::Part& part) { return text::replace_all(part.content(), "\r\n", "\n"); });
}

std::vector<std::string> content_types(std::string_view raw) {
  std::vector<std::string> types;
  for (std::string_view line : text::lines(raw)) {
    if (auto value = text::strip_prefix(line, "Content-Type: "))
      types.emplace_back(value->substr(0, value->find(';')));
  }
  return types;
}

TEST(BuildBody, WritesAPlainMailAndKeepsBccForTheStoredCopyAlone) {
  smtp::Headers headers = some_headers();
  headers.cc = {{"Dupont, Jean", "jean@example.test"}};
  headers.bcc = {{std::nullopt, "eve@example.test"}};
  headers.urgent = true;
  headers.reply_ids = {"m@x", {"r1@x", "m@x"}};
  smtp::Message message = smtp::build_body(headers, {.text = "Bonjour  \n\n"});

  const std::string before =
      "From: Alice <alice@example.test>\r\n"
      "Subject: Devis\r\n"
      "Message-ID: <1@example.test>\r\n"
      "To: bob@example.test\r\n"
      "Cc: \"Dupont, Jean\" <jean@example.test>\r\n";
  const std::string after =
      "X-Priority: 1 (Highest)\r\n"
      "Importance: High\r\n"
      "In-Reply-To: <m@x>\r\n"
      "References: <r1@x> <m@x>\r\n"
      "Date: Tue, 10 Mar 2026 09:00:00 +0000\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=utf-8\r\n"
      "Content-Transfer-Encoding: 7bit\r\n"
      "\r\n"
      "Bonjour  \r\n\r\n";
  EXPECT_EQ(message.sending_form, before + after);
  EXPECT_EQ(message.storage_form, before + "Bcc: eve@example.test\r\n" + after);
  EXPECT_THAT(message.recipients, ElementsAre("bob@example.test", "jean@example.test", "eve@example.test"));
}

TEST(BuildBody, SendsOneCopyToAnAddressWrittenInSeveralCases) {
  smtp::Headers headers = some_headers();
  headers.cc = {{std::nullopt, "Bob@Example.TEST"}, {std::nullopt, "jean@example.test"}};
  headers.bcc = {{std::nullopt, "BOB@example.test"}, {std::nullopt, "Jean@example.test"}};
  smtp::Message message = smtp::build_body(headers, {.text = "Bonjour"});

  EXPECT_THAT(message.recipients, ElementsAre("bob@example.test", "jean@example.test"));
  EXPECT_TRUE(text::contains(message.sending_form, "Cc: Bob@Example.TEST, jean@example.test\r\n"));
}

TEST(BuildBody, NeedsARecipient) {
  smtp::Headers headers = some_headers();
  headers.to.clear();
  EXPECT_EQ(failure_of([&] { smtp::build_body(headers, {}); }), "envoi impossible : aucun destinataire");
}

TEST(BuildBody, PutsTheSignatureOnceBetweenTheWordsAndTheForwardedMail) {
  const smtp::Signature signature{"<b>Alice</b>", " Alice\n"};
  EXPECT_THAT(
      texts_of({.text = "a < b\n\n-- \nAlice\n", .signature = signature, .forward_block = "De : <x>"}),
      ElementsAre("a < b\n\n-- \nAlice\n\nDe : <x>",
                  testing::EndsWith(R"(color:#1d2433"><div>a &lt; b</div><br><div class="plivet-signature">)"
                                    R"(<b>Alice</b></div><br><div style="color:#4a5468">De : &lt;x&gt;</div>)"
                                    "</div></body></html>")));
  EXPECT_THAT(texts_of({.signature = signature}),
              ElementsAre("-- \nAlice", HasSubstr(R"(#1d2433"><div class="plivet-signature">)")));
  EXPECT_THAT(texts_of({.text = "Merci", .signature = {{"<p>Alice</p>", "--\nAlice"}}}),
              ElementsAre("Merci\n\n-- \nAlice", HasSubstr("<p>Alice</p>")));
  EXPECT_THAT(texts_of({.text = "Voir. \n", .signature = {{" ", "\n"}}, .forward_block = "De : x\n"}),
              ElementsAre("Voir.\n\nDe : x\n"));

  // A forward saved as a draft, reopened and sent, comes out as it went in.
  const std::string forwarded = fmt::format("{}\nDe : <x>\n\nBonjour", smtp::forward_heading);
  const std::vector<std::string> saved =
      texts_of({.text = "Voici.", .signature = signature, .forward_block = forwarded});
  EXPECT_EQ(texts_of({.text = saved.at(0), .signature = signature}), saved);
}

TEST(BuildBody, NestsTheSignaturesPicturesAndThenTheAttachments) {
  const smtp::Body body{
      .text = "Bonjour",
      .signature = {{R"(<img src="data:image/gif;base64,R0lG">)", "Alice"}},
      .attachments = {{"devis.pdf", "application/pdf", "%PDF"},
                      {"été", "", "?"},
                      {"mail.eml", "message/rfc822", "To: a\n"}},
  };
  std::string raw = smtp::build_body(some_headers(), body).sending_form;
  EXPECT_THAT(
      content_types(raw),
      ElementsAre("multipart/mixed", "multipart/alternative", "text/plain", "multipart/related", "text/html",
                  "image/gif", "application/pdf", "application/octet-stream", "application/octet-stream"));
  EXPECT_THAT(raw, HasSubstr("MIME-Version: 1.0\r\n"));
  EXPECT_THAT(raw, HasSubstr("Content-Disposition: attachment; filename=\"devis.pdf\"\r\n"));
  EXPECT_THAT(raw, HasSubstr("filename*=UTF-8''%C3%A9t%C3%A9"));

  mime::Message message = mime::Message::parse(raw).value();
  std::string id(text::trim_chars(message.parts().at(2).content_id().value(), U"<>"));
  EXPECT_THAT(message.parts().at(1).text(), HasSubstr("src=\"cid:" + id + "\""));
  EXPECT_EQ(message.parts().at(2).content(), "GIF");
}

TEST(BuildBody, CarriesEveryAttachmentByteForByte) {
  for (const std::string& bytes :
       {std::string(), std::string("a\nb\n"), std::string("a\rb"), std::string("a\r\nb\r\n"),
        std::string("no end "), std::string("a\0b", 3), std::string(2000, 'x'), random_bytes(5000),
        std::string("De Lyon\r\nFrom Paris\r\n")}) {
    const std::string raw =
        smtp::build_body(some_headers(), {.attachments = {{"notes.txt", "text/plain", bytes}}}).sending_form;
    EXPECT_THAT(text::split(raw, "\r\n"), Each(Not(StartsWith("From "))));
    EXPECT_EQ(mime::Message::parse(raw).value().parts().at(1).content(), bytes);
  }
}

TEST(BuildBody, EncodesTextThatWouldNotTravel) {
  const std::pair<std::string, std::string> cases[] = {
      {"Un café, s'il vous plaît. \nMerci\n", "quoted-printable"},
      {std::string(2000, 'x') + "\n", "quoted-printable"},
      {"Привет\nмир\n", "base64"},
      // Each line break counts once, as it was typed: 7 bytes of 30 to escape, where CRLF would make 12
      // of 35.
      {"Bonjour,\n\nC'est noté.\n\nMerci\n", "quoted-printable"},
      // A mailbox file takes such a line for the start of the next mail, and the recipient reads ">From".
      {"Bonjour,\nFrom Paris, with love\n", "quoted-printable"},
  };
  for (const auto& [written, encoding] : cases) {
    const std::string raw = smtp::build_body(some_headers(), {.text = written}).sending_form;
    EXPECT_THAT(raw, HasSubstr("Encoding: " + encoding));
    EXPECT_THAT(text::split(raw, "\r\n"), Each(Not(StartsWith("From "))));
    EXPECT_THAT(texts_of({.text = written}), ElementsAre(written));
  }
}

TEST(BuildBody, LetsNoTextAddAHeaderOrBreakALine) {
  for (const std::string& hostile :
       {std::string("x\r\nEvil: 1\r\n\r\n"), std::string("x\nEvil: 1"), std::string("é\rEvil: 1"),
        std::string("x\0\nEvil: 1", 10), std::string("=?utf-8?q?x=0D=0AEvil:_1?="), std::string("\xff\"\\"),
        std::string(3000, 'x'), "é" + std::string(3000, 'x')}) {
    SCOPED_TRACE(hostile.substr(0, 30));
    smtp::Headers headers = some_headers();
    headers.subject = hostile;
    headers.from.name = headers.to[0].name = hostile;
    headers.reply_ids = {hostile, {hostile, "r@x"}};
    const smtp::Body body{
        .text = "\r.\r",
        .signature = {{"<img src=\"data:image/" + hostile + ";base64,R0lG\">", "Alice"}},
        .attachments = {{hostile, "text/plain", "a", hostile}, {hostile, "text/" + hostile, "a"}},
    };
    const std::string raw = smtp::build_body(headers, body).sending_form;

    for (std::string_view line : text::split(raw, "\r\n")) {
      EXPECT_FALSE(line.starts_with("Evil") || text::has_line_break_or_nul(line) || !text::is_ascii(line))
          << line;
      EXPECT_LE(line.size(), 998U) << line.substr(0, 40);
    }
    mime::Message message = mime::Message::parse(raw).value();
    EXPECT_THAT(message.last_header("To")->mailboxes(), SizeIs(1));
    EXPECT_EQ(message.parts().back().content(), "a");
  }
}

TEST(BuildBody, KeepsTypedTextThatLooksEncodedAsWritten) {
  for (const std::string& typed :
       {std::string("=?utf-8?q?Urgent?="), std::string("Prix: =?ISO-8859-1?Q?caf=E9?= été"),
        std::string("a =?utf-8?B?RXZpbA==?= b"), "=?x?q?y?= " + std::string(200, 'e') + "\u00e9",
        std::string("Zoé=0D=0ABcc: x")}) {
    SCOPED_TRACE(typed);
    smtp::Headers headers = some_headers();
    headers.subject = typed;
    headers.to[0].name = typed;
    const std::string raw = smtp::build_body(headers, {.text = "x"}).sending_form;

    for (std::string_view line : text::split(raw, "\r\n")) EXPECT_LE(line.size(), 998U);
    mime::Message message = mime::Message::parse(raw).value();
    EXPECT_EQ(message.last_header("Subject")->text(), typed);
    EXPECT_EQ(message.last_header("To")->mailboxes().at(0).name, typed);
    EXPECT_EQ(message.last_header("To")->mailboxes().at(0).address, "bob@example.test");
  }
}

TEST(BuildBody, KeepsAFileNameThatLooksEncodedAsWritten) {
  for (const std::string& name :
       {std::string("=?utf-8?q?facture.exe?="), std::string("a =?x?B?eA==?= \"b\".pdf")}) {
    const std::string raw =
        smtp::build_body(some_headers(), {.text = "x", .attachments = {{name, "", "?"}}}).sending_form;
    EXPECT_EQ(mime::Message::parse(raw).value().parts().back().file_name(), name);
  }
}

}  // namespace
}  // namespace plivet::test
