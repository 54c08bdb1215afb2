#include "mail/parse/message.hpp"

#include "base/encoding.hpp"
#include "base/text.hpp"
#include "mail/parse/attachments.hpp"
#include "support/expect.hpp"
#include "support/mime_parts.hpp"

namespace plivet::test {
namespace {

const Instant now = from_unix_seconds(1'800'000'000);

EmailMessage parsed(std::string_view raw) {
  return parse::parse_message(raw, "account", "7", now).value();
}

TEST(ParseMessage, ReadsTheEnvelopeFromTheLastHeaderOfEachName) {
  const EmailMessage email = parsed(
      "From: =?iso-8859-1?Q?Zo=E9_d=92Arc?= <Zoe@Example.ORG>\r\n"
      "To: first@example.org\r\n"
      "to: Team: a@example.org, \"B, b\" <b@example.org>;, c@xn--pple-43d.com\r\n"
      "Subject: =?utf-8?B?w4l0w6k=?=\r\n 2024\r\n"
      "Message-ID: <one@x> <two@x>\r\n"
      "In-Reply-To: <a@x> <b@x>\r\n"
      "References: <a@x>\r\n <b@x><c@x>\r\n"
      "list-id : <news.example.org>\r\n"
      "X-Plivet-Invitation: FORGED\r\n"
      "Authentication-Results: mx;\r\n\t dkim=pass\r\n"
      "X-Priority: 1 (Highest)\r\n"
      "\r\none\r\ntwo\rthree\r\n");
  EXPECT_EQ(email.from, (Address{"Zoé d’Arc", "zoe@example.org"}));
  EXPECT_THAT(email.to, ElementsAre(Address{{}, "a@example.org"}, Address{"B, b", "b@example.org"},
                                    Address{{}, "c@xn--pple-43d.com"}));
  EXPECT_EQ(email.subject, "Été 2024");
  EXPECT_EQ(email.message_id, "two@x");
  EXPECT_EQ(email.in_reply_to, "a@x");
  EXPECT_THAT(email.references, ElementsAre("a@x", "b@x", "c@x"));
  EXPECT_THAT(email.headers, ElementsAre(Header{"list-id", "<news.example.org>"},
                                         Header{"Authentication-Results", "mx; dkim=pass"},
                                         Header{"X-Priority", "1 (Highest)"}));
  EXPECT_EQ(email.body_text, "one\ntwo\nthree");
}

// A comment may name another mail or an address, which is no id of this one.
TEST(ParseMessage, LeavesCommentsOutOfMessageIds) {
  const EmailMessage email = parsed(
      "Message-ID: <a@x> (sent by <robot@x>, (really) c@x)\r\n"
      "In-Reply-To: (answer to <c@x>) <b@x>\r\n"
      "References: <r1@x> (see (also <n@x>) \\) <e@x>) <r2@x>\r\n\r\n");
  EXPECT_EQ(email.message_id, "a@x");
  EXPECT_EQ(email.in_reply_to, "b@x");
  EXPECT_THAT(email.references, ElementsAre("r1@x", "r2@x"));
  EXPECT_EQ(parsed("Message-ID: a@x (sent by c@x)\r\n\r\n").message_id, "a@x");
  EXPECT_EQ(parsed("Message-ID: <a(1)@x>\r\n\r\n").message_id, "a(1)@x");
}

// Mail programs cut a long text into several words, each padded, and may cut a character in two.
TEST(ParseMessage, ReadsEveryEncodedWordOfARun) {
  const std::string long_name = text::join(std::vector<std::string>(300, "é-"), "");
  const EmailMessage email = parsed(
      "Subject: =?utf-8?B?UmU6IEZhY3R1cmU=?= =?UTF-8?b?IGR1IG1vaXM=?=\r\n =?utf-8?B?IGQnYW/Du3Q=?=\r\n"
      "From: =?utf-8?B?w4lsaXNl?= =?utf-8?B?IER1cG9udA==?= =?utf-8?B?IEpy?= <e@x.fr>\r\n"
      "To: =?utf-8?B?Sm9zw6k=?= =?utf-8?B?ww==?= =?utf-8?B?qQ==?= <j@x.fr>\r\n"
      "Cc: =?utf-8?B?" +
      base64_encode(long_name) + "?= <c@x.fr>\r\n\r\n");
  EXPECT_EQ(email.subject, "Re: Facture du mois d'août");
  EXPECT_EQ(email.from, (Address{"Élise Dupont Jr", "e@x.fr"}));
  EXPECT_THAT(email.to, ElementsAre(Address{"Joséé", "j@x.fr"}));
  EXPECT_THAT(email.cc, ElementsAre(Address{long_name, "c@x.fr"}));
}

// Mail programs write Latin-1 bytes into words that they label UTF-8 or ASCII, or label them with a charset
// of their own: such a word reads as a body does, never as "caf?" or "caf".
TEST(ParseMessage, ReadsAnEncodedWordWhoseBytesItsCharsetLacks) {
  const std::pair<std::string, std::string> cases[] = {
      {"=?utf-8?Q?caf=E9?=", "café"},
      {"=?US-ASCII?q?caf=E9_cr=E8me?=", "café crème"},
      {"=?x-unknown?B?Y2Fm6Q==?=", "café"},
      {"=?utf-8?Q?d=C3=A9j=C3?= =?utf-8?Q?=A0_vu?=", "déjà vu"},
      {"=?utf-8?Q?Re:?= =?iso-8859-1?Q?_=E9t=E9?=", "Re: été"},
      {"=?utf-8*fr?Q?caf=C3=A9?=", "café"},
  };
  for (const auto& [subject, text] : cases) {
    EXPECT_EQ(parsed("Subject: " + subject + "\r\n\r\n").subject, text) << subject;
  }
  EXPECT_EQ(parsed("From: =?utf-8?Q?Zo=E9?= <z@x.fr>\r\n\r\n").from, (Address{"Zoé", "z@x.fr"}));
  EXPECT_EQ(
      parse::list_attachments(part("application/pdf; name=\"=?utf-8?Q?re=E7u.pdf?=\"", "%PDF")).at(0).name,
      "reçu.pdf");
}

// Requoted, « ceo » in base64 once came out as another address, which a reader that decodes it took for
// ceo@evil.test.
TEST(ParseMessage, KeepsAnEncodedWordInsideAnAddressAsWritten) {
  const struct {
    std::string_view from;
    Address expected;
  } cases[] = {
      {"<=?utf-8?b?Y2Vv?=@evil.test>", {{}, "=?utf-8?b?y2vv?=@evil.test"}},
      {"=?utf-8?B?Qm9zcw==?= =?utf-8?B?IFg=?= <=?utf-8?b?Y2Vv?=@evil.test>",
       {"Boss X", "=?utf-8?b?y2vv?=@evil.test"}},
      {"\"=?utf-8?b?Qm9zcw==?=\" <\"=?utf-8?b?Y2Vv?=\"@evil.test>",
       {"Boss", "\"=?utf-8?b?y2vv?=\"@evil.test"}},
      {"x@=?utf-8?b?Y2Vv?=.test (=?utf-8?b?Qm9zcw==?=)", {"Boss", "x@=?utf-8?b?y2vv?=.test"}},
  };
  for (const auto& [from, expected] : cases) {
    EXPECT_EQ(parsed(fmt::format("From: {}\r\n\r\n", from)).from, expected) << from;
  }
}

// Each broken word once sent the search for its end through all those after it: minutes for this one.
TEST(ParseMessage, ReadsAHeaderOfEndlessBrokenWordsAtOnce) {
  std::string subject = "Subject: =?utf-8?B?w6k=?= ";
  for (int index = 0; index < 150'000; ++index) subject += "=?x?B?a";
  EXPECT_THAT(parsed(subject + " ?=\r\n\r\n").subject, StartsWith("é"));
}

TEST(ParseMessage, KeepsTheFromHeadersOfAMailThatHasSeveral) {
  const EmailMessage email =
      parsed("From: x@piege.example\r\nTo: a@x\r\nfrom: Belfius\r\n <info@belfius.be>\r\n\r\n");
  EXPECT_EQ(email.from.email, "info@belfius.be");
  EXPECT_THAT(email.headers,
              ElementsAre(Header{"From", "x@piege.example"}, Header{"from", "Belfius <info@belfius.be>"}));
}

TEST(ParseMessage, LosesNoAddressOfALongList) {
  std::string header = "To: Team: ";
  std::vector<Address> everyone;
  for (int index = 0; index < 500; ++index) {
    header += fmt::format("\"Doe, {0}\" <doe{0}@example.org>{1}\n ", index, index == 300 ? ";," : ",");
    everyone.push_back({fmt::format("Doe, {}", index), fmt::format("doe{}@example.org", index)});
  }
  EXPECT_EQ(parsed(header).to, everyone);
}

// Read as one entry up to a closing bracket that never came, the rest of a long list was once left out.
TEST(ParseMessage, ReadsALongListOnPastABracketLeftOpen) {
  std::string rest;
  std::vector<Address> everyone;
  for (int index = 0; index < 500; ++index) {
    rest += fmt::format(", doe{}@example.org", index);
    everyone.push_back({{}, fmt::format("doe{}@example.org", index)});
  }
  for (std::string_view first : {"Team <lead@example.org", "[Team lead@example.org"}) {
    const std::vector<Address> to = parsed(fmt::format("To: {}{}\n\n", first, rest)).to;
    EXPECT_EQ(std::vector(to.end() - std::min<std::ptrdiff_t>(std::ssize(to), 500), to.end()), everyone)
        << first;
  }
  // A route and a domain literal still hold their commas.
  EXPECT_THAT(parsed("To: <@a.example,@b.example:joe@x.example>, x@[1,2]\n\n").to,
              ElementsAre(Address{{}, "joe@x.example"}, Address{{}, "x@[1,2]"}));
}

// Read in pieces, a long header was once cut inside a name or a comment, and a word of it taken for the
// sender.
TEST(ParseMessage, TakesNoWordOfALongSendersNameForItsAddress) {
  const std::string words(2030, 'a');
  const std::string more(2100, 'b');
  const std::string senders[] = {
      fmt::format("\"{} support@bank.example {}\" <x@sender.example>", words, more),
      fmt::format("\"{}, support@bank.example, {}\" <x@sender.example>", words, more),
      fmt::format("({}, support@bank.example, {}) x@sender.example", words, more),
      fmt::format("<x@sender.example> ({}, <support@bank.example>, {})", words, more),
      fmt::format("{} <x@sender.example>, \"{}\" <support@bank.example>", words, more),
  };
  for (const std::string& sender : senders) {
    EXPECT_EQ(parsed("From: " + sender + "\n\n").from.email, "x@sender.example") << sender.substr(0, 40);
  }
  // Longer than any honest name, an entry is left out rather than read in part.
  EXPECT_EQ(
      parsed(fmt::format("From: \"{} support@bank.example\" <x@sender.example>\n\n", std::string(9000, 'a')))
          .from.email,
      "inconnu@invalid");
}

TEST(ParseMessage, AlwaysFindsASenderAndADate) {
  EXPECT_EQ(parsed("From: Nobody:;\nSender: s@x.org\nReply-To: r@x.org\n\n").from.email, "s@x.org");
  EXPECT_EQ(parsed("From: Nobody:;\n\n").from.email, "inconnu@invalid");

  const std::string dated = "Date: Mon, 1 Jan 2024 10:00:00 -0500\n";
  EXPECT_EQ(to_rfc3339_z(parsed(dated).date), "2024-01-01T15:00:00Z");
  EXPECT_EQ(to_rfc3339_z(parsed("Received: by a\nReceived: by b; 2 Feb 2024 08:00:00 +0100\n" + dated +
                                "Date: soon\n\n")
                             .date),
            "2024-02-02T07:00:00Z");
  EXPECT_EQ(parsed("Date: soon\n\n").date, now);
}

// A sender could keep its mail above all others by dating it years ahead: it is dated by its arrival.
TEST(ParseMessage, DatesAMailWrittenForLaterByItsArrival) {
  const std::string received = "Received: from mx by imap; Wed, 14 Jan 2027 08:00:00 +0000\n";
  auto date_of = [](const std::string& headers) { return to_rfc3339_z(parsed(headers + "\n").date); };
  EXPECT_EQ(date_of(received + "Date: Fri, 1 Jan 2100 00:00:00 +0000\n"), "2027-01-14T08:00:00Z");
  // A day ahead of when the mail is read, and a minute more.
  EXPECT_EQ(date_of(received + "Date: Sat, 16 Jan 2027 07:59:00 +0000\n"), "2027-01-16T07:59:00Z");
  EXPECT_EQ(date_of(received + "Date: Sat, 16 Jan 2027 08:01:00 +0000\n"), "2027-01-14T08:00:00Z");
  // Copied in long after it went through its servers.
  EXPECT_EQ(date_of("Received: by imap; 1 Jan 2002 00:00:00 +0000\nDate: Fri, 15 Jan 2027 07:00:00 +0000\n"),
            "2027-01-15T07:00:00Z");
  EXPECT_EQ(date_of(received + "Date: Tue, 1 Jan 2019 00:00:00 +0000\n"), "2019-01-01T00:00:00Z");
  EXPECT_EQ(date_of("Date: Fri, 1 Jan 2100 00:00:00 +0000\n"), to_rfc3339_z(now));
  // A server whose clock runs ahead cannot date it later than it was read.
  EXPECT_EQ(date_of("Received: by imap; 1 Jan 2099 00:00:00 +0000\nDate: Fri, 1 Jan 2100 00:00:00 +0000\n"),
            to_rfc3339_z(now));
}

TEST(ParseMessage, ReadsEightBitHeadersAsWindows1252AndLeavesTheBodyAlone) {
  const EmailMessage email = parsed("Subject: caf\xE9 \x81\n\ncafé");
  EXPECT_EQ(email.subject, "café \uFFFD");
  EXPECT_EQ(email.body_text, "café");
}

TEST(ParseMessage, DecodesTheBodyWhateverItsCharset) {
  const struct {
    std::string parameters, bytes, text;
  } cases[] = {
      {"; charset=iso-8859-2", "\xB3\xF3", "łó"},
      {"; charset=ISO-8859-1", "\x80\xE9", "€é"},
      {"; charset=shift_jis", "\x93\xFA\x96\x7B", "日本"},
      // Names that some mail programs write for these charsets.
      {"; charset=x-sjis", "\x93\xFA\x96\x7B", "日本"},
      {"; charset=unicode-1-1-utf-7", "caf+AOk-", "café"},
      {"; charset=x-mac-roman", "caf\x8E", "café"},
      {"; charset=cp-850", "caf\x82", "café"},
      // GB2312 in seven bits, between "~{" and "~}", where "~~" is a tilde and "~" ending a line joins it to
      // the next.
      {"; charset=HZ-GB-2312", "~{VPND~} ~~1 ~\n~{VP~}", "中文 ~1 中"},
      {"; charset=utf-8", "d\xE9j\xE0 vu", "déjà vu"},
      {"; charset=nonsense", "été", "été"},
      {"", "caf\xE9", "café"},
      // Only a preview may end inside a character.
      {"; charset=utf-8", "Ren\xE9", "René"},
      {"; charset=utf-8", "l’été d\xC3", "lâ€™Ã©tÃ© dÃ"},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(parsed(part("text/plain" + one.parameters, one.bytes)).body_text, one.text) << one.parameters;
  }
}

// A fetch limit cuts a preview anywhere, and only in its last part.
TEST(ParseMessage, DropsTheCharacterThatAPreviewCutInTwo) {
  const struct {
    std::string parameters, bytes, text;
  } cases[] = {
      {"; charset=utf-8", "l’été d\xC3", "l’été d"},
      {"", "l’été \xF0\x9F\x98", "l’été"},
      {"; charset=shift_jis", "\x93\xFA\x96\x7B\x8C", "日本"},
      {"; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable", "=C3=A9t=\r\n=C3=A9 =C3=A", "été"},
      {"; charset=utf-8\r\nContent-Transfer-Encoding: base64", "w6l0w6kgw6kgw6", "été é"},
  };
  for (const auto& one : cases) {
    const std::string raw = part("text/plain" + one.parameters, one.bytes);
    EXPECT_EQ(parse::parse_listing_message(raw, "a", "1", now, true)->body_text, one.text) << one.parameters;
  }

  const std::string whole_part = multipart("mixed", {part("text/plain; charset=utf-8", "Ren\xE9")});
  const std::string cut =
      whole_part.substr(0, whole_part.rfind("--")) + "\r\n" + part("text/plain", "l’été d\xC3");
  EXPECT_EQ(parse::parse_message(cut, "a", "1", now, true)->body_text, "René\n\nl’été d");
}

TEST(ParseMessage, TurnsHtmlIntoTidyText) {
  const std::pair<std::string, std::string> cases[] = {
      {"a     b&nbsp;&nbsp;    c", "a b\nc"},
      {"<p>one\n         line</p><br><br><br><p>two</p>", "one line\n\ntwo"},
      {"<title>t</title><style>a>b{}</style><!-- <p>x --><a title='>'>&Eacute;&#233;&euro; & 1<2</a>",
       "Éé€ & 1<2"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table><img src=\"cut", "a b\nc"},
  };
  for (const auto& [html, text] : cases) EXPECT_EQ(parsed(part("text/html", html)).body_text, text);
}

TEST(ParseMessage, PrefersTheTextAlternativeAndJoinsTheReadableParts) {
  const std::string both = multipart("alternative", {part("text/plain", "plain"), part("text/html", "rich")});
  EXPECT_EQ(parsed(multipart("mixed", {both, part("text/plain", " footer ")})).body_text, "plain\n\nfooter");
  EXPECT_EQ(parsed(multipart("alternative", {part("text/html", "<b>rich</b>")})).body_text, "rich");
  EXPECT_EQ(parsed(part("multipart/mixed; boundary=never", "still readable\r\n")).body_text,
            "still readable");
  // Some programs send an empty text beside the HTML that holds the mail.
  for (const char* blank : {"", " \r\n\t\r\n", "\xC2\xA0"}) {
    const std::string empty_text = multipart(
        "alternative", {part("text/plain; charset=utf-8", blank), part("text/html", "<p>rich</p>")});
    EXPECT_EQ(parsed(multipart("mixed", {empty_text, part("text/plain", "footer")})).body_text,
              "rich\n\nfooter");
  }
}

TEST(ParseMessage, RecordsAnInvitationUnlessItIsInsideAnAttachedMail) {
  auto method = [](const std::string& second) {
    const EmailMessage email = parsed(multipart("mixed", {part("text/plain", "hello"), second}));
    return std::string(email.header("X-Plivet-Invitation").value_or("none"));
  };
  EXPECT_EQ(method(part("text/calendar; method=cancel", "x")), "CANCEL");
  EXPECT_EQ(method(part("application/ics", "x")), "REQUEST");
  EXPECT_EQ(method(part("message/rfc822", part("text/calendar", "x"))), "none");
}

TEST(ParseMessage, AListingTrustsTheStructureOfAPreview) {
  const std::string mixed = multipart("mixed", {part("text/plain", "hello")});
  const std::string alternative = multipart("alternative", {part("text/plain", "hello")});
  EXPECT_FALSE(parsed(mixed).has_attachments);
  EXPECT_TRUE(parse::parse_listing_message(mixed, "a", "1", now)->has_attachments);
  EXPECT_FALSE(parse::parse_listing_message(alternative, "a", "1", now)->has_attachments);
}

TEST(ParseMessage, RefusesWhatIsNoMailAndSurvivesEndlessNesting) {
  EXPECT_EQ(parse::parse_message("", "a", "1", now), std::nullopt);
  EXPECT_EQ(parse::parse_message("no header here", "a", "1", now), std::nullopt);

  std::string groups = "To: ", words = "To: ", multiparts, messages;
  for (int level = 0; level < 50'000; ++level) {
    groups += "g:";
    words += "a,";
    multiparts += fmt::format("Content-Type: multipart/mixed; boundary=b{0}\n\n--b{0}\n", level);
    messages += "Content-Type: message/rfc822\n\n";
  }
  for (const std::string& raw : {groups, words, multiparts, messages, part("message/rfc822", groups)}) {
    EXPECT_TRUE(text::is_valid_utf8(parsed(raw).body_text));
  }
}

}  // namespace
}  // namespace plivet::test
