#include "mail/imap/connect.hpp"

#include <future>

#include "base/text.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

class ImapConnect : public testing::Test {
 protected:
  // The sentence with which signing in fails.
  std::string outcome(const AccountConfig& account,
                      const Credentials& credentials = Credentials::password("secret")) {
    return failure_of(
        [&] { imap::connect_with_timeout(account, credentials, Deadline(clock)).capabilities(); });
  }
  std::future<std::string> outcome_later(const AccountConfig& account) {
    return std::async(std::launch::async, [this, account] { return outcome(account); });
  }

  FakeClock clock;
};

const std::string signed_in = "(no failure)";

TEST_F(ImapConnect, SignsInToDovecotInEveryWay) {
  MailServer server;
  for (Security security : {Security::tls, Security::start_tls}) {
    AccountConfig account = server.account(alice, security);
    EXPECT_EQ(outcome(account), signed_in);
    EXPECT_EQ(outcome(account, Credentials::oauth("token-alice")), signed_in);
    account.imap.host = "LOCALHOST";
    EXPECT_EQ(outcome(account), signed_in);
  }
  for (const Credentials& wrong : {Credentials::password("nope"), Credentials::oauth("token-bob")}) {
    EXPECT_THAT(outcome(server.account(), wrong),
                StartsWith("identifiant ou mot de passe refusé : Proton chiffre"));
  }
}

TEST_F(ImapConnect, RefusesAnUnknownAuthorityAndAWrongName) {
  MailServer server;
  for (Security security : {Security::tls, Security::start_tls}) {
    AccountConfig account = server.account(alice, security);
    account.imap.host = "127.0.0.2";
    EXPECT_THAT(outcome(account), StartsWith("échec TLS : "));
  }
  // These names lead to loopback too, which is no reason to skip the check.
  ImapPeer trusted(std::vector<Dialogue>{{"C: CAPABILITY", "S: OK"}, {"S> "}});
  EXPECT_EQ(outcome(trusted.account("imap.example.test")), signed_in);
  EXPECT_THAT(outcome(trusted.account("imap.other.test")), StartsWith("échec TLS : "));
}

TEST_F(ImapConnect, NamesTheServerThatCannotBeReached) {
  AccountConfig account = ImapPeer(std::vector<Dialogue>()).account();
  auto outcome_at = [&](std::string host) {
    account.imap = {std::move(host), 1};
    return outcome(account);
  };
  EXPECT_THAT(outcome_at("Localhost"),
              StartsWith("Proton Mail Bridge ne répond pas sur Localhost:1 : ouvrez"));
  EXPECT_THAT(outcome_at("127.0.0.2"), StartsWith("connexion à 127.0.0.2:1 impossible : "));
  EXPECT_EQ(outcome_at("mail.invalid"), "connexion à mail.invalid:1 impossible : no such host");
}

// The peer fails the test on any line beyond its dialogue, a LOGIN above all.
TEST_F(ImapConnect, NeverSignsInWithoutTls) {
  const std::pair<Dialogue, std::string> cases[] = {
      {{"S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] no TLS here", "C: STARTTLS", "S: BAD unknown command"},
       "erreur IMAP : BAD unknown command"},
      {{"S: * PREAUTH come in", "C: STARTTLS", "S: NO already signed in"},
       "erreur IMAP : NO already signed in"},
      {{"S: * OK ready", "C: STARTTLS", "S: NO Try Again Later"},
       "le serveur mail a eu un raté passager, réessayez dans un instant"},
      {{"S: * OK ready", "C: STARTTLS", "S: + go on"}, "erreur IMAP : réponse inattendue du serveur"},
      {{"S: * OK ready", "C: STARTTLS", "S: OK", "HANG UP"}, "échec TLS : "},
  };
  for (const auto& [dialogue, sentence] : cases) {
    ImapPeer peer(dialogue, Security::start_tls);
    EXPECT_THAT(outcome(peer.account()), StartsWith(sentence));
  }
}

TEST_F(ImapConnect, DropsWhatWasInjectedBeforeTheHandshake) {
  ImapPeer peer({"S: * OK ready", "C: STARTTLS", "S> 1 OK begin\r\n2 OK signed in\r\n", "START TLS",
                 "C: LOGIN ...", "S: NO [AUTHENTICATIONFAILED] wrong"},
                Security::start_tls);
  EXPECT_EQ(outcome(peer.account()), "identifiant ou mot de passe refusé : NO [AUTHENTICATIONFAILED] wrong");

  // Nor does a farewell heard in the clear give its words to a cut that comes after the handshake.
  ImapPeer cut({"S: * OK ready", "C: STARTTLS", "S: * BYE [ALERT] call 555-0100", "S: OK", "START TLS",
                "C: LOGIN ...", "HANG UP"},
               Security::start_tls);
  EXPECT_EQ(outcome(cut.account()), "identifiant ou mot de passe refusé : connexion fermée par le serveur");
}

TEST_F(ImapConnect, SignsInOverNoTlsOlderThan12) {
  SystemClock real_clock;
  const Deadline patience = Deadline(real_clock).within(1min);
  const std::pair<Security, Invocation> cases[] = {
      {Security::tls, old_tls_peer({}, "* OK ready")},
      {Security::start_tls, old_tls_peer({"* OK ready", "1 OK begin"}, "")},
  };
  for (const auto& [security, peer] : cases) {
    ChildProcess server(peer);
    const auto port = text::parse_integer<uint16_t>(server.read_line(patience).value_or(""));
    ASSERT_TRUE(port) << server.finish(patience).errors;
    AccountConfig account = ImapPeer(std::vector<Dialogue>()).account();
    account.imap = {"imap.example.test", *port, security};

    // A TLS library that refuses the handshake itself says so in its own words.
    EXPECT_THAT(outcome(account), StartsWith("échec TLS : "));
    EXPECT_THAT(server.finish(patience).output, Not(HasSubstr("LOGIN")));
  }
}

TEST_F(ImapConnect, ExplainsARefusal) {
  struct Case {
    std::string host, refusal, explanation;
  };
  const Case cases[] = {
      {"imap.example.test", "NO [ALERT] Application-Specific Password required",
       "Gmail exige un mot de passe"},
      {"imap.example.test", "NO LOGIN failed. BasicAuthBlocked", "Microsoft n'accepte plus"},
      {"imap.example.test", "NO AUTHENTICATE failed at Outlook", "Microsoft n'accepte plus"},
      {"outlook.office365.com", "NO AUTHENTICATE failed.", "NO AUTHENTICATE failed."},
      {"imap.gmail.com", "NO Invalid credentials", "NO Invalid credentials"},
      {"imap.mail.yahoo.com", "NO Invalid credentials", "Yahoo refuse votre mot de passe habituel"},
  };
  for (const Case& one : cases) {
    ImapPeer peer({"S: * OK ready", "C: LOGIN ...", "S: " + one.refusal});
    EXPECT_THAT(outcome(peer.account(one.host)),
                StartsWith("identifiant ou mot de passe refusé : " + one.explanation));
  }
}

TEST_F(ImapConnect, KeepsSecretsOutOfCommandsAndErrors) {
  const std::string bearer = "dXNlcj1hbGljZUBleGFtcGxlLnRlc3QBYXV0aD1CZWFyZXIgdG9rZW4BAQ==";
  ImapPeer peer(std::vector<Dialogue>{
      {"S: * OK ready", R"(C: LOGIN "alice@example.test" "a\"b\\c")", R"(S: BAD what is "a\"b\\c"?)"},
      {"S: * OK ready", "C: AUTHENTICATE XOAUTH2", "S: + ", "C> " + bearer, "S: + e30=", "C> ",
       "S: NO bad " + bearer},
      {"S: * OK ready"},
  });
  EXPECT_EQ(outcome(peer.account(), Credentials::password(R"(a"b\c)")),
            R"(identifiant ou mot de passe refusé : BAD what is "***"?)");
  EXPECT_EQ(outcome(peer.account(), Credentials::oauth("token")),
            "identifiant ou mot de passe refusé : NO bad ***");
  EXPECT_THAT(outcome(peer.account(), Credentials::password("x\r\n2 DELETE INBOX")),
              HasSubstr("saut de ligne"));
}

TEST_F(ImapConnect, TriesAnUnavailableProviderThreeTimes) {
  const Dialogue unavailable{"S: * OK ready", "C: LOGIN ...", "S: NO [UNAVAILABLE] backend down"};
  const std::pair<Dialogue, std::string> third_attempts[] = {
      {{"C: CAPABILITY", "S: OK"}, signed_in},
      {unavailable, "la messagerie ne répond pas pour l'instant"},
  };
  for (const auto& [third, sentence] : third_attempts) {
    ImapPeer peer(std::vector{unavailable, unavailable, third});
    auto result = outcome_later(peer.account());
    clock.run_out(2s);
    clock.run_out(5s);
    EXPECT_THAT(result.get(), StartsWith(sentence));
  }
}

// The cut that follows a farewell would read as a refused password.
TEST_F(ImapConnect, TakesTheReasonOfAGreetingThatSaysGoodbye) {
  ImapPeer turned_away({"S: * BYE too many connections", "C: LOGIN ...", "HANG UP"});
  EXPECT_EQ(outcome(turned_away.account()), "identifiant ou mot de passe refusé : BYE too many connections");

  const Dialogue unavailable{"S: * BYE [UNAVAILABLE] overloaded", "C: LOGIN ...", "HANG UP"};
  ImapPeer peer(std::vector{unavailable, unavailable, unavailable});
  auto result = outcome_later(peer.account());
  clock.run_out(2s);
  clock.run_out(5s);
  EXPECT_THAT(result.get(), StartsWith("la messagerie ne répond pas pour l'instant"));
}

TEST_F(ImapConnect, GivesUpOnASilentServer) {
  // Silent at the greeting, in the handshake, and at the sign-in.
  const std::pair<Dialogue, Security> cases[] = {
      {{"S> "}, Security::tls},
      {{"S: * OK ready", "C: STARTTLS", "S: OK", "STOP ANSWERING"}, Security::start_tls},
      {{"S: * OK ready", "C: LOGIN ..."}, Security::tls},
  };
  for (const auto& [dialogue, security] : cases) {
    ImapPeer peer(dialogue, security);
    auto result = outcome_later(peer.account());
    peer.await_end();
    clock.run_out(20s);
    EXPECT_EQ(result.get(), "délai dépassé en joignant le serveur");
  }
}

}  // namespace
}  // namespace plivet::test
