#include "mail/autoconfig/discovery.hpp"

#include "base/lists.hpp"
#include "mail/autoconfig/document.hpp"
#include "mail/providers/presets.hpp"
#include "support/expect.hpp"
#include "support/fake_clock.hpp"
#include "support/http_peer.hpp"
#include "support/rerouted_client.hpp"

#include <future>

namespace plivet::test {
namespace {

std::string incoming(std::string_view host, std::string_view port = "993", std::string_view socket = "SSL") {
  return fmt::format(
      "<incomingServer type='imap'><hostname>{}</hostname><port>{}</port><socketType>{}</socketType>"
      "<username>%EMAILLOCALPART%</username></incomingServer>",
      host, port, socket);
}

std::string document(const std::string& incoming_servers) {
  return "<?xml version='1.0'?><clientConfig><emailProvider>" + incoming_servers +
         "<outgoingServer type='smtp'><hostname>out.%EMAILDOMAIN%</hostname><port>587</port>"
         "<socketType>STARTTLS</socketType><username>other</username></outgoingServer></emailProvider></"
         "clientConfig>";
}

TEST(ConfigDocument, GivesTheFirstEncryptedAndCompleteServers) {
  const std::string servers = incoming("clear", "143", "plain") + incoming("high", "65536") +
                              incoming("", "993") + incoming(" in.example ", " +993 ");
  EXPECT_EQ(autoconfig::read_config(document(servers), "Zoe@Firm.example"),
            (AccountConfig{.id = "zoe@firm.example",
                           .label = "Zoe@Firm.example",
                           .email = "Zoe@Firm.example",
                           .username = "Zoe",
                           .imap = {"in.example", 993, Security::tls},
                           .smtp = {"out.Firm.example", 587, Security::start_tls}}));
}

TEST(ConfigDocument, IsRefusedWhenBrokenIncompleteOrWithADtd) {
  const std::string valid = document(incoming("in.example"));
  for (const std::string& xml :
       {valid.substr(0, valid.size() - 5), document(""), document(incoming("a", "1", "ssl")),
        text::replace_all(valid, "?>", "?><!DOCTYPE a [<!ENTITY b 'c'>]>")}) {
    EXPECT_EQ(autoconfig::read_config(xml, "zoe@firm.example"), std::nullopt) << xml;
  }
}

TEST(ProviderPresets, RecogniseAnExchangerByWholeLabels) {
  const std::pair<std::string, std::string> cases[] = {
      {"ASPMX.L.Google.com..", "imap.gmail.com"},
      {"mx00.ionos.co.uk", "imap.ionos.co.uk"},
      {"mx.zoho.eu", "imappro.zoho.eu"},
      {"mail.protonmail.ch", "127.0.0.1"},
      {"mx.notgoogle.com", "none"},
      {"mx.bionos.fr", "none"},
  };
  for (const auto& [exchanger, imap_host] : cases) {
    const auto preset = providers::preset_for_mx_host(exchanger);
    EXPECT_EQ(preset ? preset->imap.host : "none", imap_host);
  }
}

struct Discovery : ::testing::Test {
  FakeClock clock;
  HttpPeer web;
  ReroutedClient http{web.url()};

  DiscoveryResult discover(std::string_view address) {
    return autoconfig::discover(http, Deadline(clock), address);
  }

  // Where the settings came from, and the IMAP host.
  std::string outcome(std::string_view address = "zoe+a@Firm.example") {
    const DiscoveryResult result = discover(address);
    return fmt::format("{} {}", id_of(result.source), result.account.imap.host);
  }

  void serve_config(const std::string& piece, std::string_view host, int status = 200) {
    web.on(piece, {.status = status, .body = document(incoming(host))});
  }

  void serve_exchangers(const std::vector<std::string>& records) {
    const auto answers =
        mapped(records, [](const std::string& data) { return R"({"data":")" + data + "\"}"; });
    web.on("/dns-query", {.status = 200, .body = R"({"Answer":[)" + text::join(answers, ",") + "]}"});
  }
};

TEST_F(Discovery, AnswersAKnownProviderWithoutTheNetwork) {
  EXPECT_THAT(
      json::write(discover(" Zoe@GMail.com ")),
      StartsWith(R"({"account":{"id":"zoe@gmail.com","label":"Zoe@GMail.com","email":"Zoe@GMail.com",)"
                 R"("username":"Zoe@GMail.com","imap":{"host":"imap.gmail.com","port":993,"security":"tls"},)"
                 R"("smtp":{"host":"smtp.gmail.com","port":465,"security":"tls"},"oauth":"google"},)"
                 R"("source":"builtin","auth":"o_auth","help":"Connexion par)"));
  EXPECT_EQ(discover("zoe@free.fr").account.username, "zoe");
  EXPECT_EQ(discover("zoe@icloud.com").auth, AuthKind::app_password);
  EXPECT_THAT(web.requests(), IsEmpty());
}

TEST_F(Discovery, PrefersEachSourceToThoseAfterIt) {
  serve_config("/v1.1/firm.example", "not-found.example", 404);
  EXPECT_EQ(outcome(), "guess imap.firm.example");
  EXPECT_THAT(
      mapped(web.requests(), &PeerRequest::target),
      ElementsAre(
          "/autoconfig.thunderbird.net/v1.1/firm.example",
          "/autoconfig.firm.example/mail/config-v1.1.xml?emailaddress=zoe%2Ba%40Firm.example",
          "/firm.example/.well-known/autoconfig/mail/config-v1.1.xml?emailaddress=zoe%2Ba%40Firm.example",
          "/cloudflare-dns.com/dns-query?name=firm.example&type=MX"));
  EXPECT_EQ(outcome("zoe@voo.be"), "guess mail.voo.be");

  serve_exchangers(
      {"0 .", "5", "alias.example.", "20 a.firm.example.", "10 B.firm.example.", "10 c.firm.example."});
  EXPECT_EQ(outcome(), "guess b.firm.example");
  serve_exchangers({"10 mx1.mail.host.co.uk."});
  serve_config("/v1.1/host.co.uk", "hosted.example");
  EXPECT_EQ(outcome(), "mx_provider hosted.example");
  serve_exchangers({"10 mx1.mail.ovh.net."});
  EXPECT_EQ(outcome(), "mx_provider ssl0.ovh.net");
  serve_config("/.well-known/", "well-known.example");
  EXPECT_EQ(outcome(), "domain_autoconfig well-known.example");
  serve_config("/autoconfig.firm.example/", "own.example");
  EXPECT_EQ(outcome(), "domain_autoconfig own.example");
  serve_config("/v1.1/firm.example", "outlook.office365.com");
  EXPECT_EQ(outcome(), "ispdb outlook.office365.com");
  EXPECT_EQ(discover("zoe@firm.example").account.oauth, OAuthProvider::microsoft);
}

TEST_F(Discovery, GuessesWhenOfflineOrWhenASourceStaysSilent) {
  ReroutedClient offline("http://127.0.0.1:1");
  EXPECT_EQ(autoconfig::discover(offline, Deadline(clock), "zoe@firm.example").account.smtp,
            (ServerConfig{"smtp.firm.example", 465, Security::tls}));

  web.hang_on("/v1.1/");
  auto pending = std::async(std::launch::async, [&] { return outcome(); });
  clock.run_out(8s);
  EXPECT_EQ(pending.get(), "guess imap.firm.example");
}

TEST_F(Discovery, RefusesWhatIsNoAddressAndLooksUpOnlyHostNames) {
  for (const std::string address : {"", "zoe", "@firm.example", "zoe@firm"}) {
    EXPECT_EQ(failure_of([&] { discover(" " + address); }), "aucune configuration trouvée pour " + address);
  }
  for (const char* address :
       {"a@firm.example@evil.example", "a@evil.example/x?", "a@firm.example:8", "a@10.0.0.1", "a@firm."}) {
    EXPECT_EQ(discover(address).source, DiscoverySource::guess);
  }
  EXPECT_THAT(web.requests(), IsEmpty());
}

TEST_F(Discovery, FollowsRedirectsOnlyOverHttps) {
  serve_config("/moved", "moved.example");
  web.on("/.well-known/", {.status = 302, .headers = {{"Location", web.url() + "/moved"}}});
  EXPECT_EQ(outcome(), "guess imap.firm.example");
  web.on("/.well-known/", {.status = 302, .headers = {{"Location", "https://www.firm.example/moved"}}});
  EXPECT_EQ(outcome(), "domain_autoconfig moved.example");
}

}  // namespace
}  // namespace plivet::test
