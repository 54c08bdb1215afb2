#include "app/accounts/sign_in.hpp"

#include <future>

#include "app/mailbox/session.hpp"
#include "app/store/accounts.hpp"
#include "app/store/secrets.hpp"
#include "base/encoding.hpp"
#include "base/json_value.hpp"
#include "mail/net/stream.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

using Fields = std::map<std::string, std::string>;

Fields fields_of(std::string_view form) {
  FormFields fields = form_decode(form);
  return {fields.begin(), fields.end()};
}

class SignIn : public testing::Test, protected WithMailServer, protected TestApp {
 protected:
  SignIn() {
    maker.google_client_id = "google-id";
    maker.google_client_secret = "google-secret";
    maker.microsoft_client_id = "microsoft-id";
    grant({});
  }
  // A sign-in that a failed test left waiting must end before its future is destroyed.
  ~SignIn() override { services.lifetime.cancel(); }

  // What the token endpoint answers: a full grant for Alice, but for these changes.
  void grant(const json::Value& changes) {
    json::Value tokens = {{"access_token", "token-alice"},
                          {"refresh_token", "refresh-1"},
                          {"id_token", "x." + base64url_encode(R"({"email":"Alice@example.test"})") + ".y"}};
    if (changes.is_object()) tokens.update(changes);
    web.on("/token", {.status = 200, .body = json::write(tokens)});
  }

  void start(OAuthProvider provider = OAuthProvider::google, std::optional<std::string> hint = std::nullopt) {
    std::size_t opened = opener.opened().size();
    outcome_ = std::async(std::launch::async, [this, provider, hint] {
      return accounts::sign_in(services, provider, hint,
                               [this](OAuthProvider signed_in, std::string_view address) {
                                 AccountConfig account = server.account(std::string(address));
                                 account.oauth = signed_in;
                                 return account;
                               });
    });
    wait_until([&] { return opener.opened().size() > opened; });
    consent = fields_of(Url::parse(opener.opened().back())->query);
  }

  // "STATE" in the target stands for the genuine one.
  HttpResponse browse(std::string_view target) {
    return http.send({.url = consent["redirect_uri"] + text::replace_all(target, "STATE", consent["state"])},
                     services.lifetime);
  }

  std::string failure() {
    return failure_of([&] { outcome_.get(); });
  }

  AccountConfig consent_and_finish() {
    EXPECT_THAT(browse("/?state=STATE&code=a%2Bb+c").body, HasSubstr("Connexion réussie"));
    return outcome_.get();
  }

  std::optional<std::string> refresh_token() {
    return store::read_secret(keyring, store::refresh_token_entry(alice));
  }

  void expect_nothing_stored() {
    EXPECT_THAT(store::list_accounts(store), IsEmpty());
    EXPECT_EQ(refresh_token(), std::nullopt);
  }

  Fields consent;

 private:
  std::future<AccountConfig> outcome_;
};

TEST_F(SignIn, EndsInALoginThenLivesOnRotatedTokensUntilTheGrantExpires) {
  start();
  EXPECT_THAT(opener.opened().at(0),
              StartsWith("https://accounts.google.com/o/oauth2/v2/auth?client_id=google-id&"
                         "redirect_uri=http%3A%2F%2F127.0.0.1%3A"));
  EXPECT_THAT(opener.opened().at(0),
              testing::EndsWith("&code_challenge_method=S256&access_type=offline&prompt=consent"));
  EXPECT_EQ(consent_and_finish().id, alice);
  EXPECT_THROW(browse("/?state=STATE&code=again"), HttpError) << "the port is closed";

  Fields exchange = fields_of(web.requests("/oauth2.googleapis.com/token").at(0).body);
  EXPECT_EQ(base64url_encode(sha256(exchange["code_verifier"])), consent["code_challenge"]);
  EXPECT_EQ(exchange["code"], "a+b c");
  EXPECT_EQ(exchange["redirect_uri"], consent["redirect_uri"]);
  EXPECT_EQ(exchange["client_secret"], "google-secret");
  EXPECT_EQ(refresh_token(), "refresh-1");

  grant({{"refresh_token", "refresh-2"}});
  mailbox::open_account_session(services, alice);
  EXPECT_EQ(fields_of(web.requests().back().body)["refresh_token"], "refresh-1");
  EXPECT_EQ(refresh_token(), "refresh-2");

  web.on("/token", {.status = 400, .body = R"({"error":"invalid_grant"})"});
  EXPECT_THAT(failure_of([&] { mailbox::open_account_session(services, alice); }),
              HasSubstr("reconnecte ce compte"));
  EXPECT_EQ(fields_of(web.requests().back().body)["refresh_token"], "refresh-2");
}

TEST_F(SignIn, AgainKeepsTheLabelAndTheSenderName) {
  store::save_account(store, {.id = alice, .label = "Atelier", .sender_name = "Alice A."});
  grant({{"id_token", nullptr}, {"scope", "https://outlook.office.com/IMAP.AccessAsUser.All"}});
  start(OAuthProvider::microsoft, alice);
  EXPECT_THAT(consent["redirect_uri"], StartsWith("http://localhost:"));
  EXPECT_EQ(consent["login_hint"], alice);

  AccountConfig expected = server.account();
  expected.label = "Atelier";
  expected.sender_name = "Alice A.";
  expected.oauth = OAuthProvider::microsoft;
  EXPECT_EQ(consent_and_finish(), expected);
  EXPECT_THAT(store::list_accounts(store), ElementsAre(expected));
}

TEST_F(SignIn, AForgedOrRefusedAnswerIsNeverExchanged) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"/?code=c", "réponse du navigateur invalide (state)"},
      {"/?code=c&state=forged&state=STATE", "réponse du navigateur invalide (state)"},
      {"/?error=Appelez+le+0800&state=forged", "réponse du navigateur invalide (state)"},
      {"/?error=access_denied&error_description=Non+merci&code=c&state=STATE",
       "connexion refusée par le fournisseur : access_denied Non merci"}};
  for (const auto& [target, sentence] : cases) {
    start();
    EXPECT_THAT(browse(target).body, HasSubstr("Connexion interrompue")) << target;
    EXPECT_EQ(failure(), "connexion au compte impossible : " + sentence);
  }
  EXPECT_THAT(web.requests(), IsEmpty());
  expect_nothing_stored();
}

TEST_F(SignIn, AGrantThatCannotServeStoresNothing) {
  const std::pair<json::Value, std::string_view> cases[] = {
      {{{"scope", "openid email"}}, "l'accès aux e-mails n'a pas été accordé"},
      {{{"id_token", nullptr}}, "adresse du compte introuvable dans la réponse"},
      {{{"refresh_token", nullptr}}, "le fournisseur n'a pas accordé d'accès durable"},
      {{{"refresh_token", ""}}, "le fournisseur n'a pas accordé d'accès durable"},
      {{{"access_token", "token-bob"}}, "refus"}};
  for (const auto& [changes, sentence] : cases) {
    grant(changes);
    start();
    browse("/?state=STATE&code=c");
    EXPECT_THAT(failure(), HasSubstr(sentence));
  }
  expect_nothing_stored();
}

TEST_F(SignIn, AnAccountThatCannotBeWrittenKeepsNoToken) {
  store.execute("CREATE TRIGGER full BEFORE INSERT ON accounts BEGIN SELECT raise(FAIL, 'disk full'); END");
  start();
  browse("/?state=STATE&code=c");
  EXPECT_THAT(failure(), HasSubstr("disk full"));
  expect_nothing_stored();
}

TEST_F(SignIn, OutwaitsStrayConnectionsForFiveMinutes) {
  start();
  net::Stream silent({"127.0.0.1", Url::parse(consent["redirect_uri"])->port, Security::start_tls},
                     services.lifetime);
  clock.run_out(5s);
  for (auto target : {"/favicon.ico", "/?state=STATE", "/?code&error"})
    EXPECT_EQ(browse(target).status, 404) << target;

  clock.run_out(5min);
  EXPECT_EQ(failure(), "connexion au compte impossible : délai de connexion dépassé (5 minutes)");
  expect_nothing_stored();
}

TEST_F(SignIn, NeedsAClientId) {
  maker.microsoft_client_id = "";
  EXPECT_THAT(accounts::oauth_providers(services), ElementsAre(OAuthProvider::google));
  EXPECT_THAT(failure_of([&] { accounts::oauth_connect(services, OAuthProvider::microsoft, {}); }),
              StartsWith("La connexion Microsoft n'est pas encore activée"));
  EXPECT_THAT(opener.opened(), IsEmpty());
}

}  // namespace
}  // namespace plivet::test
