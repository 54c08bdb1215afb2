#include <future>

#include "ai/error.hpp"
#include "app/providers/settings.hpp"
#include "app/store/secrets.hpp"
#include "app/store/settings.hpp"
#include "app/sync/model_pause.hpp"
#include "sorting.hpp"

namespace plivet::test {
namespace {

using Model = StoredInbox;

TEST_F(Model, HalfAnAnswerIsKeptAndTheRestAskedLast) {
  add_many(13);
  model.once(ScriptedModel::says_cut_short(
      R"({"results":[{"category":"spam","id":1},{"category":"press","id":2},{"categ)"));

  EXPECT_EQ(triage().by_ai, 13);
  EXPECT_THAT(batch_sizes(), ElementsAre(10, 3, 8));
  EXPECT_THAT(stages(), ElementsAre("ai 0/13", "ai 2/13", "ai 5/13", "done 13/13"));
  EXPECT_EQ(row(13).classification->category, Category::spam);
  EXPECT_EQ(row(12).classification->category, Category::press);
}

// An answer that cannot be read may come from one mail, which the halves isolate; a provider that is down
// would keep every batch waiting, so its third failure in a row stops the passage's requests.
TEST_F(Model, AFailingBatchIsHalvedTwiceAndLosesNothing) {
  struct Failure {
    HttpResponse response;
    std::string words;
    std::vector<std::size_t> sizes;
    std::size_t errors;
    std::string end;
  };
  const Failure failures[] = {
      {ScriptedModel::says("Désolé."),
       "réponse inattendue du fournisseur : Désolé.",
       {10, 5, 2, 3, 5, 2, 3},
       4,
       "done 10/10"},
      {{.status = 500, .body = "panne"}, "500", {10, 5, 2}, 1, "done 0/10"},
      {{.status = 200}, "requête réseau impossible", {10, 5, 2}, 1, "done 0/10"},
  };
  for (const auto& [response, words, sizes, errors, end] : failures) {
    const auto earlier = std::ssize(batch_sizes());
    add_many(10);
    model.always(response);
    PassReport report = triage();
    EXPECT_THAT(report.errors, testing::AllOf(SizeIs(errors), testing::Each(HasSubstr(words))));
    const auto asked = batch_sizes();
    EXPECT_EQ(std::vector(asked.begin() + earlier, asked.end()), sizes);
    EXPECT_EQ(stages().back(), end);

    model.always(ScriptedModel::sorts({{"", "personal"}}));
    EXPECT_EQ(triage().by_ai, 10);
  }
}

TEST_F(Model, AMailLeftOutInThreePassesIsSentOnlyByForce) {
  add_many(1);
  model.always(ScriptedModel::sorts({}));
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_THAT(triage().errors, ElementsAre("1 mail(s) ignoré(s) par le modèle"));
  }
  EXPECT_THAT(triage().errors, IsEmpty());
  EXPECT_THAT(model.requests(), SizeIs(9));

  model.always(ScriptedModel::sorts({{"", "personal"}}));
  EXPECT_EQ(triage(true).by_ai, 1);
}

TEST_F(Model, AnOutageIsNotHeldAgainstTheMail) {
  add_many(1);
  model.always({.status = 503, .body = "en maintenance"});
  for (int pass = 0; pass < 3; ++pass) EXPECT_THAT(triage().errors, ElementsAre(HasSubstr("503")));
  EXPECT_THAT(store::load_ai_failures(store, alice), IsEmpty());
  model.always(ScriptedModel::sorts({{"", "personal"}}));
  EXPECT_EQ(triage().by_ai, 1);

  add_many(1);
  model.always(ScriptedModel::says("Désolé."));
  triage();
  EXPECT_THAT(store::load_ai_failures(store, alice), ElementsAre(testing::Pair(2, 1)));
}

TEST_F(Model, AThrottledRequestWaitsEightSeconds) {
  add_many(1);
  model.once({.status = 429, .body = "slow down"});
  auto pass = std::async(std::launch::async, [&] { return triage(); });
  clock.await_timer(8s);
  EXPECT_THAT(model.requests(), SizeIs(1));
  clock.run_out(8s);
  EXPECT_EQ(pass.get().by_ai, 1);
}

TEST_F(Model, ASpentQuotaPausesSortingUntilItsReset) {
  // An hour when the provider does not say, or says what a daily quota cannot mean.
  const std::pair<std::optional<Instant>, Duration> resets[] = {
      {clock.now() + 5h, 5h}, {std::nullopt, 1h}, {clock.now() + 72h, 1h}, {clock.now() - 1h, 1h}};
  for (const auto& [reset, pause] : resets) {
    const Instant end = clock.now() + pause;
    const std::size_t earlier = model.requests().size();
    add_many(11);
    model.once(ScriptedModel::quota_spent(reset));
    EXPECT_EQ(triage().ai_unavailable, ai::rate_limit_text(reset, clock));
    EXPECT_EQ(stages().back(), "done 0/11");

    clock.set(to_rfc3339(end - 1s));
    EXPECT_EQ(triage().ai_unavailable, ai::rate_limit_text(end, clock));
    EXPECT_THAT(model.requests(), SizeIs(earlier + 1));
    clock.set(to_rfc3339(end));
    EXPECT_EQ(triage().by_ai, 11);
  }
  EXPECT_THAT(store::load_ai_failures(store, alice), IsEmpty());

  store::set_setting(store, store::keys::ai_paused_until, int64_t{253'402'300'799'999});
  add_many(1);
  EXPECT_EQ(triage().ai_unavailable, std::nullopt);
}

// As the quota's text advises.
TEST_F(Model, AnotherProviderSortsWhileTheSpentOneIsPaused) {
  store::write_secret(keyring, store::api_key_entry("openrouter"), "other-key");
  add_many(2);
  model.once(ScriptedModel::quota_spent(clock.now() + 5h));
  EXPECT_TRUE(triage().ai_unavailable);

  PassReport other = sync::triage_account(services, alice, "openrouter", 50, false);
  EXPECT_EQ(other.ai_unavailable, std::nullopt);
  EXPECT_EQ(other.by_ai, 2);
  EXPECT_TRUE(triage().ai_unavailable);
}

// The user's own provider, down for a moment, is not held up by the spent quota of its fallback.
TEST_F(Model, AFallbacksSpentQuotaPausesOnlyTheFallback) {
  store::write_secret(keyring, store::api_key_entry("openai"), "openai-key");
  providers::set_ai_fallback(store, ScriptedModel::provider_id);
  add_many(2);
  web.on("api.openai.com", {.status = 503});
  model.once(ScriptedModel::quota_spent(clock.now() + 5h));
  EXPECT_TRUE(sync::triage_account(services, alice, "openai", 50, false).ai_unavailable);

  web.on("api.openai.com",
         ScriptedModel::says(R"({"results":[{"id":1,"category":"press"},{"id":2,"category":"press"}]})"));
  PassReport back = sync::triage_account(services, alice, "openai", 50, false);
  EXPECT_EQ(back.ai_unavailable, std::nullopt);
  EXPECT_EQ(back.by_ai, 2);
  EXPECT_TRUE(triage().ai_unavailable);

  // Once its own quota is spent too, it waits for its own.
  add_many(1);
  web.on("api.openai.com", ScriptedModel::quota_spent(clock.now() + 2h));
  model.once(ScriptedModel::quota_spent(clock.now() + 5h));
  EXPECT_TRUE(sync::triage_account(services, alice, "openai", 50, false).ai_unavailable);
  const std::size_t asked = web.requests().size();
  EXPECT_EQ(sync::triage_account(services, alice, "openai", 50, false).ai_unavailable,
            ai::rate_limit_text(clock.now() + 2h, clock));
  EXPECT_THAT(web.requests(), SizeIs(asked));
}

// The provider and the end of a pause are read as one: another process that pauses one provider after the
// other never makes the wrong one look paused.
TEST_F(Model, APauseIsNeverReadHalfOfOneAndHalfOfTheNext) {
  Store other(store.file(), clock);
  auto stored = [](Instant end) { return std::chrono::floor<Duration>(end.time_since_epoch()).count(); };
  const int64_t past = stored(clock.now() - 1h);
  const int64_t future = stored(clock.now() + 1h);
  std::atomic<bool> done{false};
  auto pauses = std::async(std::launch::async, [&] {
    for (int round = 0; round < 400; ++round) {
      for (const auto& [provider, end] : {std::pair{"spent", future}, std::pair{"rested", past}}) {
        other.transaction([&] {
          store::set_setting(other, store::keys::ai_paused_until, end);
          store::set_setting(other, store::keys::ai_paused_provider, std::string_view(provider));
        });
      }
    }
    done = true;
  });
  int torn = 0;
  while (!done) torn += sync::ai_paused_until(services, "rested").has_value();
  pauses.get();
  EXPECT_EQ(torn, 0);
}

TEST_F(Model, WithoutAProviderTheRulesStillSort) {
  add({.from = {.email = "noreply@energie.example"}, .subject = "Votre facture"});
  add_many(1);
  PassReport report = sync::triage_account(services, alice, "nowhere", 50, false);
  EXPECT_EQ(report.by_rules, 1);
  EXPECT_THAT(report.ai_unavailable.value_or(""), HasSubstr("nowhere"));
  EXPECT_THAT(stages(), IsEmpty());
}

TEST_F(Model, SilenceIsReportedAfterThreeAttempts) {
  add_many(25);
  web.hang_on("/chat/completions");
  auto pass = std::async(std::launch::async, [&] { return triage(); });
  for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
    wait_until([&] { return web.requests().size() == attempt; });
    clock.run_out(90s);
  }
  EXPECT_THAT(pass.get().errors, ElementsAre(StartsWith("requête réseau impossible")));
  EXPECT_THAT(web.requests(), SizeIs(3));
  EXPECT_THAT(unsorted(), SizeIs(25));
  EXPECT_THAT(store::load_ai_failures(store, alice), IsEmpty());
}

TEST_F(Model, QuittingWhileItIsSilentIsNotHeldAgainstTheMail) {
  add_many(1);
  web.hang_on("/chat/completions");
  auto pass = std::async(std::launch::async, [&] { return triage(); });
  wait_until([&] { return !web.requests().empty(); });
  services.lifetime.cancel();
  EXPECT_THROW(pass.get(), AiError);
  EXPECT_THAT(store::load_ai_failures(store, alice), IsEmpty());
}

}  // namespace
}  // namespace plivet::test
