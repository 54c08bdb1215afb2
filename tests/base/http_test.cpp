#include "base/http.hpp"

#include "support/expect.hpp"
#include "support/fake_clock.hpp"
#include "support/http_peer.hpp"

namespace plivet::test {
namespace {

struct Http : ::testing::Test {
  static HttpResponse redirect(int status, std::string to) { return {status, {{"Location", std::move(to)}}}; }

  // The status that came before the request failed, 0 for none.
  int status_of_failure(const HttpRequest& request) {
    try {
      client.send(request, deadline);
    } catch (const HttpError& error) {
      return error.status;
    }
    ADD_FAILURE() << "no failure";
    return -1;
  }

  FakeClock clock;
  Deadline deadline{clock};
  HttpPeer peer;
  CurlClient client;
};

TEST_F(Http, ASecretHeaderStaysWithItsOrigin) {
  HttpPeer other;
  peer.on("/start", redirect(307, "/same"));
  peer.on("/same", redirect(302, other.url() + "/away"));
  other.on("/away", {.status = 200, .body = "done"});

  HttpRequest request{"POST", peer.url() + "/start", {{"x-key", "k", true}, {"x-title", "t"}}, "question"};
  EXPECT_EQ(client.send(request, deadline).body, "done");
  EXPECT_EQ(peer.requests("/same").at(0).header("x-key"), "k");
  EXPECT_EQ(peer.requests("/same").at(0).body, "question");
  PeerRequest away = other.requests().at(0);
  EXPECT_EQ(away.method, "GET");
  EXPECT_EQ(away.header("x-key"), std::nullopt);
  EXPECT_EQ(away.header("x-title"), "t");
}

TEST_F(Http, RefusesWhatItMustNotSendOrKeep) {
  peer.on("/loop", redirect(302, "/loop"));
  peer.on("/big", {.status = 200, .body = std::string(100, 'x')});
  auto failure = [&](const HttpRequest& request) {
    return failure_of([&] { client.send(request, deadline); });
  };

  EXPECT_EQ(failure({.url = peer.url(), .headers = {{"x-key", "a\r\nb: c"}}}),
            "valeur invalide pour l'en-tête x-key");
  EXPECT_EQ(failure({.url = peer.url(), .allow_address = [](auto) { return false; }}),
            "connexion impossible");
  EXPECT_EQ(failure({.url = "file:///etc/passwd"}), "adresse invalide");
  EXPECT_THAT(peer.requests(), IsEmpty());
  EXPECT_EQ(failure({.url = peer.url() + "/loop"}), "trop de redirections");
  EXPECT_EQ(failure({.url = peer.url() + "/big", .max_bytes = 99}), "réponse trop volumineuse");
  EXPECT_EQ(status_of_failure({.url = peer.url() + "/big", .max_bytes = 99}), 200);
  EXPECT_EQ(status_of_failure({.url = peer.url(), .allow_address = [](auto) { return false; }}), 0);
}

TEST_F(Http, AFailureStatusStandsWhenItsBodyBreaksOff) {
  peer.cut_on("/refused", {.status = 401, .headers = {{"x-reason", "key"}}, .body = R"({"error":)"});
  peer.cut_on("/moved", redirect(302, "/there"));
  peer.on("/there", {.status = 200, .body = "done"});
  peer.cut_on("/success", {.status = 200, .body = "half"});

  HttpResponse refused = client.send({.url = peer.url() + "/refused"}, deadline);
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.header("x-reason"), "key");
  EXPECT_EQ(refused.body, "") << "a piece of a body is no detail to show";
  EXPECT_EQ(client.send({.url = peer.url() + "/moved"}, deadline).body, "done");
  EXPECT_EQ(failure_of([&] { client.send({.url = peer.url() + "/success"}, deadline); }),
            "connexion interrompue");
  EXPECT_EQ(status_of_failure({.url = peer.url() + "/success"}), 200);
}

TEST_F(Http, TheDeadlineInterruptsASilentServer) {
  peer.hang_on("/");
  TaskPool timekeeper;
  timekeeper.spawn([&] {
    wait_until([&] { return !peer.requests().empty(); });
    clock.advance(8s);
  });
  EXPECT_EQ(failure_of([&] { client.send({.url = peer.url()}, deadline.within(8s)); }), "délai dépassé");
}

}  // namespace
}  // namespace plivet::test
