#include "mail/smtp/headers.hpp"

#include "mail/smtp/mailbox.hpp"
#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(ReplyRecipient, IsTheFirstUsableAddressOfReplyToElseTheSender) {
  const std::pair<std::vector<Header>, const char*> cases[] = {
      {{}, "from@example.test"},
      {{{"Reply-To", "Desk <desk@example.test>"}}, "desk@example.test"},
      {{{"REPLY-TO", "desk@example.test"}}, "desk@example.test"},
      {{{"Reply-To", R"("Dupont, Jean" <jean@example.test>)"}}, "jean@example.test"},
      {{{"Reply-To", "Dupont, Émile <emile@example.test>"}}, "emile@example.test"},
      {{{"Reply-To", "<one@example.test>, <two@example.test>"}}, "one@example.test"},
      {{{"Reply-To", "Desk <nowhere>"}, {"Reply-To", "<second@example.test>"}}, "from@example.test"},
  };
  for (const auto& [headers, expected] : cases) {
    EXPECT_EQ(smtp::reply_recipient({.from = {.email = "from@example.test"}, .headers = headers}), expected);
  }
}

TEST(Subjects, GetAPrefixOnlyWhenTheyHaveNone) {
  EXPECT_EQ(smtp::reply_subject("Rebours"), "Re: Rebours");
  EXPECT_EQ(smtp::reply_subject("  RÉ : devis  "), "RÉ : devis");
  EXPECT_EQ(smtp::reply_subject("Re\u0301: devis"), "Re\u0301: devis");
  EXPECT_EQ(smtp::reply_subject(""), "Re: ");
  EXPECT_EQ(smtp::forward_subject("Re: Facture"), "Fwd: Re: Facture");
  EXPECT_EQ(smtp::forward_subject(" TR : Facture"), "TR : Facture");
}

TEST(MessageId, IsNewEachTimeAndBearsTheSendersDomain) {
  const Instant now = from_unix_seconds(1000);
  EXPECT_THAT(smtp::new_message_id("a@b@Example.test", now),
              testing::MatchesRegex(R"(<1000000\.[0-9a-f]{24}@Example\.test>)"));
  EXPECT_THAT(smtp::new_message_id("a@", now), testing::EndsWith("@plivet.local>"));
  EXPECT_NE(smtp::new_message_id("a@b", now), smtp::new_message_id("a@b", now));
}

TEST(Mailboxes, AreReadWithTheirNames) {
  smtp::Mailbox named = smtp::parse_mailbox(R"( "Dupont, \"Jo\"" < jo+x@bücher.example > )");
  EXPECT_EQ(named.name, R"(Dupont, "Jo")");
  EXPECT_EQ(named.address, "jo+x@xn--bcher-kva.example");
  EXPECT_EQ(smtp::parse_mailbox("<jo@example.test>").name, std::nullopt);
}

TEST(Mailboxes, RefuseWhatCouldNotStandInACommand) {
  const std::pair<std::string, const char*> cases[] = {
      {"nobody", "Missing domain or user"},
      {"@example.test", "Invalid email user"},
      {std::string(65, 'a') + "@example.test", "Invalid email user"},
      {"a\r\nRCPT TO:b@example.test", "Invalid email user"},
      {"\"a>\"@example.test", "Invalid email user"},
      {"a@example.test\r\nDATA", "Invalid email domain"},
      {"a@example.test> NOTIFY=NEVER", "Invalid email domain"},
      {"a@example..test", "Invalid email domain"},
      {"Jo <a@example.test", "Unbalanced angle bracket"},
  };
  for (const auto& one : cases) {
    std::string failure = failure_of([&] { smtp::parse_mailbox(one.first); });
    EXPECT_THAT(failure, StartsWith("envoi impossible : adresse invalide "));
    EXPECT_THAT(failure, testing::EndsWith(one.second));
  }
}

}  // namespace
}  // namespace plivet::test
