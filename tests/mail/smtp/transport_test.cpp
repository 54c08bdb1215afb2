#include "mail/smtp/transport.hpp"

#include <future>

#include "base/encoding.hpp"
#include "base/process.hpp"
#include "base/text.hpp"
#include "support/mail_server.hpp"
#include "support/smtp_peer.hpp"

namespace plivet::test {
namespace {

using testing::Each;

const Credentials password = Credentials::password("secret");

struct Transport : testing::Test {
  FakeClock clock;
  smtp::Message message{
      .sender = alice,
      .recipients = {bob, "carol@example.test"},
      .sending_form = "Subject: Points\r\n\r\n.\r\n..deux\r\n",
  };

  std::string send(const AccountConfig& account, const Credentials& credentials = password) {
    return failure_of([&] { smtp::send_message(account, credentials, message, Deadline(clock)); });
  }
};

TEST_F(Transport, DeliversThroughARealServerInBothModesAndWithAToken) {
  MailServer server;
  message.recipients = {bob};
  EXPECT_EQ(send(server.account(alice, Security::tls)), "(no failure)");
  EXPECT_EQ(send(server.account(alice, Security::start_tls)), "(no failure)");
  EXPECT_EQ(send(server.account(), Credentials::oauth("token-alice")), "(no failure)");

  message.recipients = {bob, "nobody@example.test"};
  EXPECT_THAT(
      send(server.account()),
      testing::MatchesRegex("envoi impossible : permanent error .550.*refusé : nobody@example.test."));

  std::vector<FetchedMail> mails = server.mails("INBOX", bob);
  ASSERT_THAT(mails, SizeIs(3));
  for (const FetchedMail& mail : mails) EXPECT_THAT(mail.raw, testing::EndsWith(message.sending_form));
}

TEST_F(Transport, FallsBackOnLogin) {
  SmtpPeer peer({.extensions = {"AUTH=login XOAUTH2"},
                 .answers = {{"AUTH LOGIN", "334 user"},
                             {base64_encode(alice), "334 password"},
                             {base64_encode("secret"), "235 ok"}}});
  EXPECT_EQ(send(peer.account()), "(no failure)");
  EXPECT_THAT(peer.messages(), ElementsAre(message.sending_form));
}

TEST_F(Transport, GivesNothingToAServerThatCannotSignItIn) {
  const std::pair<const char*, Credentials> cases[] = {{"SIZE 1000", password},
                                                       {"AUTH XOAUTH2 CRAM-MD5", password},
                                                       {"AUTH PLAIN LOGIN", Credentials::oauth("token")}};
  for (const auto& [extension, credentials] : cases) {
    SmtpPeer peer({.extensions = {extension}});
    EXPECT_EQ(send(peer.account(), credentials),
              "envoi impossible : internal client error: No compatible authentication mechanism was found");
    EXPECT_THAT(peer.commands(), Each(StartsWith("EHLO")));
  }
}

TEST_F(Transport, SaysNothingSecretInTheClearWhateverTheServerDoes) {
  const std::vector<std::string> tempting{"STARTTLS", "AUTH PLAIN LOGIN"};
  const std::pair<SmtpPeer::Script, const char*> cases[] = {
      {{.clear_extensions = {"AUTH PLAIN LOGIN"}}, "STARTTLS is not supported on this server"},
      {{.clear_extensions = tempting, .answers = {{"STARTTLS", "454 not now"}}},
       "transient error (454): not now"},
      {{.clear_extensions = tempting, .answers = {{"STARTTLS", "250 ok"}}}, "response error"},
      {{.answers = {{"EHLO", "502 say HELO"}}}, "permanent error (502)"},
      // What was announced before the handshake, or slipped in behind the go-ahead, counts for nothing.
      {{.clear_extensions = tempting,
        .extensions = {},
        .answers = {{"STARTTLS", "220 go\r\n250-peer\r\n250 AUTH PLAIN\r\n235 ok"}}},
       "No compatible authentication mechanism"},
  };
  for (auto [script, expected] : cases) {
    script.security = Security::start_tls;
    SmtpPeer peer(script);
    EXPECT_THAT(send(peer.account()), HasSubstr(expected));
    EXPECT_THAT(peer.commands(), Each(testing::AnyOf(StartsWith("EHLO"), "STARTTLS")));
  }

  SmtpPeer honest({.security = Security::start_tls, .clear_extensions = tempting});
  EXPECT_EQ(send(honest.account()), "(no failure)");
  EXPECT_THAT(honest.clear_commands(), ElementsAre(StartsWith("EHLO"), "STARTTLS"));
}

TEST_F(Transport, ChecksTheCertificateExceptOnThisComputer) {
  SmtpPeer peer({});
  EXPECT_THAT(send(peer.account("smtp.elsewhere.test")), StartsWith("envoi impossible : tls error: "));
  EXPECT_THAT(peer.commands(), IsEmpty());
  EXPECT_EQ(send(peer.account("127.0.0.1")), "(no failure)");
}

TEST_F(Transport, SpeaksToNoServerOlderThanTls12) {
  SystemClock real_clock;
  const Deadline patience = Deadline(real_clock).within(1min);
  const std::pair<Security, Invocation> cases[] = {
      {Security::tls, old_tls_peer({}, "220 ready")},
      {Security::start_tls, old_tls_peer({"220 ready", "250-peer\r\n250 STARTTLS", "220 go"}, "")},
  };
  for (const auto& [security, peer] : cases) {
    ChildProcess server(peer);
    const auto port = text::parse_integer<uint16_t>(server.read_line(patience).value_or(""));
    ASSERT_TRUE(port) << server.finish(patience).errors;
    AccountConfig account = SmtpPeer({}).account();
    account.smtp = {"smtp.example.test", *port, security};

    // A TLS library that refuses the handshake itself says so in its own words.
    EXPECT_THAT(send(account), StartsWith("envoi impossible : tls error: "));
    EXPECT_THAT(server.finish(patience).output, Not(HasSubstr("EHLO")));
  }
}

TEST_F(Transport, ReportsARefusedSignInWithoutTheSecret) {
  SmtpPeer peer({.answers = {{"AUTH PLAIN", "535-wrong\r\n535 password secret"},
                             {"AUTH XOAUTH2", "334 e30="},
                             {"", "535 expired"}}});
  EXPECT_EQ(send(peer.account()), "envoi impossible : permanent error (535): wrong password ***");
  EXPECT_EQ(send(peer.account(), Credentials::oauth("token")),
            "envoi impossible : permanent error (535): expired");
  EXPECT_THAT(send(peer.account("127.0.0.1")), StartsWith("Proton Mail Bridge ne répond pas sur 127.0.0.1:"));

  // A server may quote what it was sent, which is the secret in base64.
  const std::string plain = base64_encode(fmt::format("{0}{1}{0}secret", '\0', alice));
  SmtpPeer quoting_plain({.extensions = {"AUTH PLAIN"}, .answers = {{"AUTH PLAIN", "535 bad " + plain}}});
  EXPECT_EQ(send(quoting_plain.account()), "envoi impossible : permanent error (535): bad ***");
  SmtpPeer quoting_login({.extensions = {"AUTH LOGIN"},
                          .answers = {{"AUTH LOGIN", "334 user"},
                                      {base64_encode(alice), "334 password"},
                                      {base64_encode("secret"), "535 bad " + base64_encode("secret")}}});
  EXPECT_EQ(send(quoting_login.account()), "envoi impossible : permanent error (535): bad ***");
}

TEST_F(Transport, StopsBeforeTheMessageWhenOneRecipientIsRefused) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"RCPT TO:<carol", "550 unknown",
       "envoi impossible : permanent error (550): unknown (destinataire refusé : carol@example.test)"},
      {"RCPT TO:<bob", "452 full",
       "envoi impossible : transient error (452): full (destinataire refusé : bob@example.test)"},
      // A full disk, not a transaction that holds enough recipients.
      {"RCPT TO:<carol", "452 4.3.1 full",
       "envoi impossible : transient error (452): 4.3.1 full (destinataire refusé : carol@example.test)"},
      {"RCPT TO:<carol", "552 5.2.2 mailbox full",
       "envoi impossible : permanent error (552): 5.2.2 mailbox full (destinataire refusé : "
       "carol@example.test)"},
  };
  for (auto [line, answer, failure] : cases) {
    SmtpPeer peer({.answers = {{line, answer}}});
    EXPECT_EQ(send(peer.account()), failure);
    EXPECT_THAT(peer.commands(), Not(Contains("DATA")));
  }
}

TEST_F(Transport, GivesTheRecipientsPastWhatTheServerTakesAtOnceToTheNextTransactions) {
  message.recipients = {bob, "carol@example.test", "dave@example.test", "erin@example.test",
                        "frank@example.test"};
  // Servers that follow an older standard say 552 for it.
  for (const char* too_many :
       {"452 4.5.3 too many recipients", "452 too many", "552 5.5.3 too many recipients", "552 too many"}) {
    SCOPED_TRACE(too_many);
    SmtpPeer peer({.recipients_at_a_time = 2, .too_many = too_many});
    EXPECT_EQ(send(peer.account()), "(no failure)");
    EXPECT_THAT(peer.messages(),
                ElementsAre(message.sending_form, message.sending_form, message.sending_form));
    std::vector<std::string> transactions = peer.commands();
    // QUIT may come after the send has returned.
    std::erase_if(transactions, [](const std::string& line) {
      return line.starts_with("EHLO") || line.starts_with("AUTH") || line == "QUIT";
    });
    EXPECT_THAT(transactions,
                ElementsAre("MAIL FROM:<alice@example.test>", "RCPT TO:<bob@example.test>",
                            "RCPT TO:<carol@example.test>", "RCPT TO:<dave@example.test>", "DATA", ".",
                            "MAIL FROM:<alice@example.test>", "RCPT TO:<dave@example.test>",
                            "RCPT TO:<erin@example.test>", "RCPT TO:<frank@example.test>", "DATA", ".",
                            "MAIL FROM:<alice@example.test>", "RCPT TO:<frank@example.test>", "DATA", "."));
  }
}

TEST_F(Transport, NamesWhoHasTheMailWhenALaterTransactionFails) {
  message.recipients = {bob, "carol@example.test", "dave@example.test", "erin@example.test"};
  const std::pair<const char*, const char*> cases[] = {
      {"RCPT TO:<erin", "permanent error (550): unknown (destinataire refusé : erin@example.test)"},
      {"RCPT TO:<dave", "transient error (452): full (destinataire refusé : dave@example.test)"},
  };
  for (auto [line, cause] : cases) {
    SmtpPeer peer({.answers = {{line, text::contains(cause, "452") ? "452 full" : "550 unknown"}},
                   .recipients_at_a_time = 2});
    std::string failure = "(no failure)";
    try {
      smtp::send_message(peer.account(), password, message, Deadline(clock));
    } catch (const smtp::UnconfirmedSend& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, fmt::format("envoi impossible : {} ; le mail est déjà parti pour bob@example.test, "
                                   "carol@example.test : vérifie avant de le renvoyer",
                                   cause));
    EXPECT_THAT(peer.messages(), SizeIs(1));
  }
}

TEST_F(Transport, TellsAMailThatMayHaveLeftFromOneThatHasNot) {
  const std::tuple<const char*, const char*, bool> cases[] = {{"DATA", SmtpPeer::hang_up, false},
                                                              {".", "554 spam", false},
                                                              {".", SmtpPeer::hang_up, true},
                                                              {".", "what?", true}};
  for (auto [line, answer, may_have_left] : cases) {
    SmtpPeer peer({.answers = {{line, answer}}});
    std::string failure = send(peer.account());
    EXPECT_THAT(failure, StartsWith("envoi impossible : "));
    EXPECT_EQ(text::contains(failure, "peut-être parti"), may_have_left) << failure;
  }
}

TEST_F(Transport, ReadsNoReplyWithoutEnd) {
  std::string many_lines;
  for (int line = 0; line < 101; ++line) many_lines += "250-ok\r\n";
  const std::pair<const char*, std::string> cases[] = {
      {"MAIL", many_lines + "250 ok"},
      {"RCPT TO:<bob", "250 " + std::string(std::size_t{1} << 20, 'x')},
  };
  for (const auto& [line, answer] : cases) {
    SmtpPeer peer({.answers = {{line, answer}}});
    EXPECT_EQ(send(peer.account()), "envoi impossible : response error: reply too long");
    EXPECT_THAT(peer.commands(), Not(Contains("DATA")));
  }
}

TEST_F(Transport, AMailCutOffOnItsWayUpHasNotLeft) {
  SmtpPeer peer({.answers = {{"DATA", SmtpPeer::go_ahead_and_hang_up}}});
  // More than the connection holds on its way, so that the client is still writing when it breaks.
  for (int line = 0; line < 300'000; ++line) message.sending_form += std::string(98, 'x') + "\r\n";
  std::string failure = send(peer.account());
  EXPECT_THAT(failure, StartsWith("envoi impossible : network error: "));
  EXPECT_THAT(failure, Not(HasSubstr("peut-être parti")));
}

TEST_F(Transport, GivesUpAfterAMinuteOfSilenceAndSaysIfTheMailMayHaveLeft) {
  const std::pair<const char*, const char*> cases[] = {
      {"MAIL", "envoi impossible : network error: timed out"},
      {".",
       "envoi impossible : network error: timed out ; le mail est peut-être parti : vérifie avant de le "
       "renvoyer"}};
  for (auto [line, failure] : cases) {
    SmtpPeer peer({.answers = {{line, SmtpPeer::silence}}});
    auto outcome = std::async(std::launch::async, [&] { return send(peer.account()); });
    wait_until([&, line = std::string_view(line)] {
      return std::ranges::any_of(peer.commands(),
                                 [&](std::string_view said) { return said.starts_with(line); });
    });
    EXPECT_EQ(clock.run_out_for(60s, outcome), failure);
  }
}

}  // namespace
}  // namespace plivet::test
