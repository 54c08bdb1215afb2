#include "app/mailbox/session.hpp"

#include <future>

#include "app/store/accounts.hpp"
#include "app/store/secrets.hpp"
#include "base/encoding.hpp"
#include "mail/oauth/tokens.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

TEST(AccountSession, NeedsAnAccountAndItsPassword) {
  TestApp app;
  ImapPeer untouched(std::vector<Dialogue>{});
  auto opening = [&] { mailbox::open_account_session(app.services, alice); };
  EXPECT_EQ(failure_of(opening), "compte introuvable");

  store_account(app, untouched.account());
  store::write_secret(app.keyring, store::password_entry(alice), "");
  EXPECT_EQ(failure_of(opening), "mot de passe absent du coffre-fort");
}

TEST(AccountSession, ConnectsOnceMoreAfterATimeOut) {
  TestApp app;
  std::promise<void> first_is_waiting;
  LinePeer server([&](PeerConnection& client, std::size_t number) {
    client.start_tls();
    if (number == 0) {
      first_is_waiting.set_value();
    } else {
      client.write("* OK ready\r\n1 OK signed in\r\n2 OK signed out\r\n");
    }
    while (client.read_line()) continue;
  });
  store_account(app, {.id = alice, .imap = {"imap.example.test", server.port()}});

  auto opened = std::async([&] { mailbox::open_account_session(app.services, alice); });
  first_is_waiting.get_future().wait();
  app.clock.run_out(20s);
  EXPECT_NO_THROW(opened.get());
  EXPECT_EQ(server.connections(), 2);
}

class TokenRefresh : public testing::Test {
 protected:
  TokenRefresh() {
    for (const char* name :
         {"PLIVET_GOOGLE_CLIENT_ID", "PLIVET_GOOGLE_CLIENT_SECRET", "PLIVET_MICROSOFT_CLIENT_ID"}) {
      unsetenv(name);
    }
    app.maker = {.google_client_id = "gid", .google_client_secret = "g secret", .microsoft_client_id = "mid"};
    store::save_account(app.store, {.id = alice});
    store::write_secret(app.keyring, entry, "refresh/1");
  }

  Credentials credentials(OAuthProvider provider) {
    return auth::account_credentials(app.services, {.id = alice, .oauth = provider});
  }

  TestApp app;
  const std::string entry = store::refresh_token_entry(alice);
};

TEST_F(TokenRefresh, OpensASessionAndKeepsARotatedToken) {
  MailServer server;
  AccountConfig account = server.account();
  account.oauth = OAuthProvider::microsoft;
  store_account(app, account);
  app.web.on(
      "/login.microsoftonline.com/common/oauth2/v2.0/token",
      HttpResponse{.status = 200, .body = R"({"access_token":"token-alice","refresh_token":"refresh/2"})"});

  EXPECT_THAT(mailbox::open_account_session(app.services, alice).session.capabilities(), Contains("MOVE"));
  EXPECT_EQ(store::read_secret(app.keyring, entry), "refresh/2");
  EXPECT_EQ(
      form_decode(app.web.requests()[0].body),
      (FormFields{{"grant_type", "refresh_token"},
                  {"refresh_token", "refresh/1"},
                  {"scope",
                   "https://outlook.office.com/IMAP.AccessAsUser.All https://outlook.office.com/SMTP.Send "
                   "offline_access openid email profile"},
                  {"client_id", "mid"}}));
}

TEST_F(TokenRefresh, NeverLosesTheStoredToken) {
  app.web.on("/oauth2.googleapis.com/token",
             HttpResponse{.status = 200, .body = R"({"access_token":"fresh","refresh_token":""})"});
  EXPECT_EQ(credentials(OAuthProvider::google).secret, "fresh");
  EXPECT_EQ(app.web.requests()[0].body,
            "grant_type=refresh_token&refresh_token=refresh%2F1&client_id=gid&client_secret=g%20secret");
  EXPECT_EQ(store::read_secret(app.keyring, entry), "refresh/1");
}

TEST_F(TokenRefresh, TellsAnExpiredSignInFromAPassingFault) {
  const std::string expired = "La connexion Google a expiré : reconnecte ce compte pour relever ses mails.";
  const std::string refused =
      "Google ne répond pas pour le moment, Plivet réessaiera au prochain relevé. (connexion au compte "
      "impossible : "
      "échange de jeton refusé : ";
  const std::pair<HttpResponse, std::string> cases[] = {
      {{.status = 400, .body = R"({"error":"invalid_grant"})"}, expired},
      {{.status = 500, .body = std::string(1000, 'x')}, refused + std::string(300, 'x') + ")"},
      {{.status = 400, .body = "no refresh/1 here"}, refused + "no *** here)"},
      {{.status = 307, .headers = {{"Location", "https://elsewhere.example/token"}}}, refused + ")"},
  };
  auto refreshing = [&] { credentials(OAuthProvider::google); };
  for (const auto& [response, sentence] : cases) {
    app.web.on("/token", response);
    EXPECT_EQ(failure_of(refreshing), sentence);
  }
  EXPECT_THAT(app.web.requests("elsewhere"), IsEmpty());

  store::write_secret(app.keyring, entry, "");
  EXPECT_EQ(failure_of(refreshing), expired);
}

// The server would refuse a sign-in without a token, which would then read as a wrong password.
TEST_F(TokenRefresh, AnAnswerWithoutATokenIsTheProvidersFault) {
  ImapPeer untouched(std::vector<Dialogue>{});
  AccountConfig account = untouched.account();
  account.oauth = OAuthProvider::google;
  store_account(app, account);
  for (const char* body : {"{}", "<html>", R"({"access_token":""})", R"({"access_token":" "})"}) {
    app.web.on("/token", HttpResponse{.status = 200, .body = body});
    EXPECT_THAT(failure_of([&] { mailbox::open_account_session(app.services, alice); }),
                StartsWith("Google ne répond pas pour le moment, Plivet réessaiera au prochain relevé. "
                           "(connexion au compte impossible : "))
        << body;
  }
}

TEST_F(TokenRefresh, TheEnvironmentOverridesOrSwitchesOffAClient) {
  OnExit restore([] { unsetenv("PLIVET_MICROSOFT_CLIENT_ID"); });
  setenv("PLIVET_MICROSOFT_CLIENT_ID", "other", 1);
  EXPECT_EQ(oauth::client_config(OAuthProvider::microsoft, app.maker)->client_id, "other");
  setenv("PLIVET_MICROSOFT_CLIENT_ID", "", 1);
  EXPECT_THAT(failure_of([&] { credentials(OAuthProvider::microsoft); }),
              StartsWith("La connexion Microsoft n'est pas encore activée"));
  EXPECT_FALSE(oauth::client_config(OAuthProvider::google, MakerSettings()));
}

TEST(IdToken, GivesTheFirstTextClaimIfItIsAnAddress) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {R"({"email":"Éva@Example.com","x":"???>>>"})", "éva@example.com"},
      {R"({"email":7,"preferred_username":"b@example.com"})", "b@example.com"},
      {R"({"email":"nobody","upn":"c@example.com"})", std::nullopt},
      {"[not json", std::nullopt},
  };
  for (const auto& [claims, address] : cases) {
    EXPECT_EQ(oauth::account_email_from_id_token("head." + base64url_encode(claims) + ".signature"), address);
  }
}

}  // namespace
}  // namespace plivet::test
