#include <future>
#include <thread>

#include "app/about/update_check.hpp"
#include "app/about/updater.hpp"
#include "app/bridge/command_table.hpp"
#include "app/bridge/dispatcher.hpp"
#include "app/services/shared_state.hpp"
#include "base/encoding.hpp"
#include "base/process.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

constexpr std::string_view nothing_ready = "aucune mise à jour prête : vérifie d'abord les mises à jour";
constexpr std::string_view stopped = "téléchargement de la mise à jour annulé";
constexpr std::string_view unreachable =
    "Impossible de joindre le site de Plivet. Vérifie ta connexion et réessaie.";

class Updates : public ::testing::Test, protected TestApp {
 protected:
  Updates() {
    maker.update_manifest_url = "https://maker.test/latest.json";
    maker.product_page_url = "https://maker.test/plivet";
    maker.update_public_key = base64_encode(new_key("maker"));
    web.on("/package", {.status = 200, .body = package});
  }

  void minisign(std::vector<std::string> arguments) {
    ProcessResult result = run_process({"minisign", std::move(arguments), profile.path()}, services.lifetime);
    if (result.exit_code != 0) fail("{}", result.errors);
  }

  std::string new_key(const std::string& name) {
    minisign({"-G", "-W", "-s", name, "-p", name + ".pub"});
    return read_file(profile.path() / (name + ".pub"));
  }

  std::string sign(std::string_view bytes, const std::string& key = "maker",
                   const std::string& action = "-S") {
    put_file(profile.path() / "signed", bytes);
    minisign({action, "-s", key, "-m", "signed"});
    return read_file(profile.path() / "signed.minisig");
  }

  void publish(std::string manifest) { web.on("/latest.json", {.status = 200, .body = std::move(manifest)}); }

  void release(std::string_view version, std::string_view signature) {
    publish(fmt::format(R"({{"version":"{}","url":"https://maker.test/package","signature":"{}"}})", version,
                        base64_encode(signature)));
  }

  // The services of the page's request with this number.
  Services asked(uint64_t request) const {
    Services numbered = services;
    numbered.request = request;
    return numbered;
  }

  std::string check_failure() {
    return failure_of([&] { about::check_update(services); });
  }
  std::string download_failure() {
    return failure_of([&] { about::download_update(services); });
  }
  std::string install_failure() {
    return failure_of([&] { about::install_update(services); });
  }

  const std::string package = random_bytes(100'000);
};

TEST_F(Updates, CheckComparesThePublishedVersion) {
  publish(R"({"version":"v99.1","notes":" Neuf ","platforms":{}})");
  EXPECT_EQ(json::write(about::check_update(services)),
            fmt::format(R"({{"current":"{}","latest":"99.1","available":true,"notes":" Neuf ",)"
                        R"("download_url":"https://maker.test/plivet/#telecharger"}})",
                        app_version()));
  EXPECT_EQ(web.requests().at(0).header("User-Agent"), user_agent());

  publish(fmt::format(R"({{"version":"{}-beta","notes":"  "}})", app_version()));
  about::UpdateInfo same = about::check_update(services);
  EXPECT_FALSE(same.available);
  EXPECT_EQ(same.notes, std::nullopt);
}

TEST_F(Updates, CheckSaysWhatWentWrong) {
  EXPECT_EQ(check_failure(), unreachable);
  publish("<html>");
  EXPECT_EQ(check_failure(), "Réponse du site illisible : ce n'est pas la description d'une version.");

  web.hang_on("/latest.json");
  std::jthread time([&] { clock.run_out(15s); });
  EXPECT_EQ(check_failure(), unreachable);
}

TEST_F(Updates, OnlyARefusalOfTheSiteMakesItUnreachable) {
  const std::string manifest = R"({"version":"99.0"})";
  for (int status : {404, 599}) {
    web.on("/latest.json", {.status = status, .body = manifest});
    EXPECT_EQ(check_failure(), unreachable) << status;
  }
  // Beyond the statuses that refuse, the body is all there is to go by.
  for (int status : {600, 799}) {
    web.on("/latest.json", {.status = status, .body = manifest});
    EXPECT_EQ(about::check_update(services).latest, "99.0") << status;
    web.on("/latest.json", {.status = status, .body = "<html>"});
    EXPECT_EQ(check_failure(), "Réponse du site illisible : ce n'est pas la description d'une version.")
        << status;
  }
}

TEST_F(Updates, TheManifestIsNotFollowedOutOfHttps) {
  const std::string manifest =
      fmt::format(R"({{"version":"99.0.0","url":"https://maker.test/package","signature":"{}"}})",
                  base64_encode(sign(package)));
  web.on("/plain.json", {.status = 200, .body = manifest});
  web.on("/latest.json", {.status = 302, .headers = {{"Location", web.url() + "/plain.json"}}});
  EXPECT_EQ(check_failure(), "Réponse du site illisible : ce n'est pas la description d'une version.");
  EXPECT_THAT(download_failure(), HasSubstr("le serveur des mises à jour a refusé la demande : erreur 302"));
  EXPECT_THAT(web.requests("/plain.json"), IsEmpty());

  web.on("/latest.json", {.status = 302, .headers = {{"Location", "https://mirror.test/plain.json"}}});
  EXPECT_EQ(about::download_update(services), "99.0.0");
}

// Signed once by the maker, an older package would pass the check in place of the newer one.
TEST_F(Updates, ThePackageIsNotFetchedOutOfHttps) {
  const std::string signature = base64_encode(sign(package));
  web.on("/plain-package", {.status = 200, .body = package});
  const std::pair<std::string, std::string> cases[] = {
      {web.url() + "/plain-package", "le paquet n'est pas proposé à une adresse https"},
      {"https://maker.test/package", "le téléchargement n'a pas abouti : erreur 302"},
  };
  web.on("/package", {.status = 302, .headers = {{"Location", web.url() + "/plain-package"}}});
  for (const auto& [url, why] : cases) {
    publish(fmt::format(R"({{"version":"99.0.0","url":"{}","signature":"{}"}})", url, signature));
    EXPECT_THAT(download_failure(), HasSubstr(fmt::format("({}).", why))) << url;
  }
  EXPECT_THAT(web.requests("/plain-package"), IsEmpty());
  EXPECT_EQ(install_failure(), nothing_ready);
}

TEST_F(Updates, ASignedPackageIsDownloadedOnceAndInstalledOnce) {
  release("v99.0.0", sign(package));
  EXPECT_EQ(about::download_update(services), "99.0.0");
  EXPECT_EQ(about::download_update(services), "99.0.0");
  EXPECT_THAT(web.requests(), SizeIs(2));
  EXPECT_EQ(window.events("update-progress").back(), R"({"done":100000,"total":100000})");

  about::install_update(services);
  EXPECT_TRUE(installer.installed() == std::vector{package});
  EXPECT_EQ(install_failure(), nothing_ready);

  release("99.0.1", sign(package, "maker", "-Sl"));
  EXPECT_EQ(about::download_update(services), "99.0.1") << "minisign's older format";
}

// The install waits for mail on its way to a server, which may take a minute on a slow line.
TEST_F(Updates, AnInstallWaitingForMailOnItsWayHoldsUpNoQuickCommand) {
  release("99.0.0", sign(package));
  EXPECT_EQ(about::download_update(services), "99.0.0");
  bridge::Dispatcher dispatcher{services, bridge::command_table()};
  Outbox::Ticket sending = services.state.outbox.enter();
  auto call = [&](std::string_view name) {
    auto answered = std::make_shared<std::promise<bridge::Answer>>();
    dispatcher.invoke(name, "{}", [answered](bridge::Answer answer) { answered->set_value(answer); });
    return answered->get_future();
  };

  std::future<bridge::Answer> installed = call("install_update");
  wait_until([&] { return services.state.outbox.draining(); });
  std::future<bridge::Answer> listed = call("list_accounts");
  wait_until([&] { return listed.wait_for(0s) == std::future_status::ready; });
  EXPECT_EQ(listed.get().text, "[]");
  EXPECT_THAT(installer.installed(), IsEmpty());

  sending.reset();
  EXPECT_EQ(installed.get().text, "null");
  EXPECT_TRUE(installer.installed() == std::vector{package});
}

TEST_F(Updates, ADownloadAskedForDuringAnotherWaitsForItAndFetchesNothingTwice) {
  release("99.0.0", sign(package));
  std::promise<void> go_on;
  web.on("/package", [&, released = go_on.get_future().share()](const PeerRequest&) {
    released.wait();
    return HttpResponse{.status = 200, .body = package};
  });
  std::optional<std::string> first, second;
  std::thread one([&] { first = about::download_update(services); });
  wait_until([&] { return web.requests("/package").size() == 1; });
  std::atomic<bool> started = false;
  std::thread other([&] {
    started = true;
    second = about::download_update(services);
  });
  wait_until([&] { return started.load(); });
  go_on.set_value();
  one.join();
  other.join();

  EXPECT_EQ(first, "99.0.0");
  EXPECT_EQ(second, "99.0.0");
  EXPECT_THAT(web.requests("/package"), SizeIs(1));
  EXPECT_THAT(web.requests("/latest.json"), SizeIs(1));
}

TEST_F(Updates, AStoppedDownloadKeepsNothingAndALaterOneStartsAfresh) {
  release("99.0.0", sign(package));
  web.stream_on("/package", "half a package", false);
  std::string failure;
  std::thread downloading([&] { failure = download_failure(); });
  wait_until([&] { return !window.events("update-progress").empty(); });
  about::cancel_update_download(services);
  downloading.join();
  EXPECT_EQ(failure, stopped);
  EXPECT_EQ(install_failure(), nothing_ready);

  web.on("/package", {.status = 200, .body = package});
  EXPECT_EQ(about::download_update(services), "99.0.0");
  about::install_update(services);
  EXPECT_TRUE(installer.installed() == std::vector{package});
}

TEST_F(Updates, AStopReachesTheDownloadsAskedForBeforeItEvenThoseNotYetBegunOrWaiting) {
  release("99.0.0", sign(package));
  about::cancel_update_download(asked(2));
  EXPECT_EQ(failure_of([&] { about::download_update(asked(1)); }), stopped);
  EXPECT_THAT(web.requests(), IsEmpty());

  // The stop numbered 4 comes after the download numbered 5 has begun, and while the one numbered 3 waits
  // for it: it ends that wait, and spares the download asked for after it.
  std::promise<void> go_on;
  web.on("/package", [&, released = go_on.get_future().share()](const PeerRequest&) {
    released.wait();
    return HttpResponse{.status = 200, .body = package};
  });
  std::optional<std::string> later;
  std::thread ahead([&] { later = about::download_update(asked(5)); });
  wait_until([&] { return web.requests("/package").size() == 1; });
  std::atomic<bool> waiting = false;
  std::string waited;
  std::thread behind([&] {
    waiting = true;
    waited = failure_of([&] { about::download_update(asked(3)); });
  });
  wait_until([&] { return waiting.load(); });
  about::cancel_update_download(asked(4));
  behind.join();
  EXPECT_EQ(waited, stopped);

  go_on.set_value();
  ahead.join();
  EXPECT_EQ(later, "99.0.0");
  EXPECT_THAT(web.requests("/package"), SizeIs(1));
}

TEST_F(Updates, WhatTheMakerDidNotSignIsRefused) {
  new_key("stranger");
  const std::string signatures[] = {
      sign(package + "!"),
      text::replace_all(sign(package), "file:signed", "file:forged"),
      sign(package, "stranger"),
      "",
  };
  for (const std::string& signature : signatures) {
    release("99.0.0", signature);
    EXPECT_EQ(download_failure(),
              "Mise à jour automatique impossible pour l'instant (la signature du paquet n'est pas celle de "
              "l'éditeur). Tu peux télécharger la nouvelle version sur le site.");
    EXPECT_EQ(install_failure(), nothing_ready);
  }
}

TEST_F(Updates, AFailureSendsToTheSiteOnlyWhenThisBuildKnowsOne) {
  release("99.0.0", sign(package));
  web.on("/package", {.status = 404});
  const std::string failed =
      "Mise à jour automatique impossible pour l'instant (le téléchargement n'a pas abouti : erreur 404).";
  EXPECT_EQ(download_failure(), failed + " Tu peux télécharger la nouvelle version sur le site.");
  maker.product_page_url.clear();
  EXPECT_EQ(download_failure(), failed);
  EXPECT_EQ(install_failure(), nothing_ready);
}

TEST_F(Updates, AnInstallRefusedSaysWhyAsADownloadDoes) {
  release("99.0.0", sign(package));
  EXPECT_EQ(about::download_update(services), "99.0.0");
  maker.update_public_key = base64_encode(new_key("stranger"));
  EXPECT_EQ(install_failure(),
            "Mise à jour automatique impossible pour l'instant (la signature du paquet n'est pas celle de "
            "l'éditeur). Tu peux télécharger la nouvelle version sur le site.");
  EXPECT_THAT(installer.installed(), IsEmpty());
  EXPECT_EQ(install_failure(), nothing_ready);
}

TEST_F(Updates, NothingIsKeptWithoutANewerPackageForThisPlatform) {
  release(app_version(), sign(package));
  EXPECT_EQ(about::download_update(services), std::nullopt);
  release("99.1", sign(package));
  EXPECT_EQ(download_failure(),
            "Mise à jour automatique impossible pour l'instant (numéro de version illisible : « 99.1 »). Tu "
            "peux télécharger la nouvelle version sur le site.");
  publish(
      R"({"version":"99.0.0","platforms":{"windows-x86_64":{"url":"https://maker.test/package","signature":""}}})");
  EXPECT_EQ(about::download_update(services), std::nullopt);
  EXPECT_THAT(web.requests("/package"), IsEmpty());
}

TEST_F(Updates, AServerThatStopsSendingIsGivenUpSoThatTheUpdateCanBeTriedAgain) {
  http.shorten_stalls_to(1s);
  release("99.0.0", sign(package));
  web.stream_on("/package", "half a package", false);
  EXPECT_THAT(download_failure(), HasSubstr("(le téléchargement n'a pas abouti : délai dépassé)."));
  EXPECT_EQ(install_failure(), nothing_ready);

  web.hang_on("/latest.json");
  EXPECT_THAT(download_failure(),
              HasSubstr("(le serveur des mises à jour n'a pas répondu : délai dépassé)."));
}

TEST_F(Updates, ABuildWithoutKeyOrManifestSaysSoAndAsksNobody) {
  maker.update_public_key.clear();
  EXPECT_THAT(download_failure(), HasSubstr("pas de clé"));
  maker.update_manifest_url.clear();
  EXPECT_THAT(check_failure(), HasSubstr("pas de source de mises à jour"));
  EXPECT_THAT(web.requests(), IsEmpty());
}

}  // namespace
}  // namespace plivet::test
