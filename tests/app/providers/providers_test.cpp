#include "app/providers/hardware.hpp"
#include "app/providers/lookup.hpp"
#include "app/providers/settings.hpp"
#include "app/providers/trials.hpp"
#include "app/store/settings.hpp"
#include "support/scripted_model.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

class AiSettings : public testing::Test, protected TestApp {
 protected:
  std::string answer_of(std::string_view provider_id) {
    std::string answer;
    std::string failure = failure_of(
        [&] { answer = providers::resolve_provider(services, provider_id)->complete({{{}}}).text; });
    return answer.empty() ? failure : answer;
  }

  ScriptedModel model{*this};
};

TEST_F(AiSettings, TheFallbackAnswersOnlyWhenTheProviderIsUnavailable) {
  providers::save_api_key(services, "openai", "key");
  providers::set_ai_fallback(store, ScriptedModel::provider_id);
  model.always(ScriptedModel::says("secours"));

  // How Gemini turns down a wrong, revoked or expired key.
  const std::string key_refused =
      R"({"error":{"message":"API key expired.","details":[{"reason":"API_KEY_INVALID"}]}})";
  const std::tuple<int, std::string, bool> cases[] = {{401, "", true},          {402, "", true},
                                                      {429, "quota", true},     {503, "", true},
                                                      {200, "not json", true},  {400, "No Credit left", true},
                                                      {400, key_refused, true}, {400, "malformed", false},
                                                      {422, "", false},         {200, "{}", false}};
  for (const auto& [status, body, falls_back] : cases) {
    web.on("api.openai.com", {.status = status, .body = body});
    EXPECT_EQ(answer_of("openai") == "secours", falls_back) << status << body;
  }

  web.on("api.openai.com", {.status = 401});
  model.always({.status = 500, .body = "panne"});
  EXPECT_EQ(answer_of("openai"), "le fournisseur a répondu 500 : panne");
}

TEST_F(AiSettings, WhicheverProviderCanBeBuiltWorksAlone) {
  model.always({.status = 500, .body = "panne"});
  EXPECT_EQ(answer_of("OpenAI"), "fournisseur inconnu : OpenAI");
  providers::set_ai_fallback(store, "groq");
  EXPECT_EQ(answer_of("openai"), "clé API manquante pour OpenAI");
  EXPECT_THAT(answer_of(ScriptedModel::provider_id), HasSubstr("panne"));

  providers::set_ai_fallback(store, ScriptedModel::provider_id);
  EXPECT_THAT(answer_of("openai"), HasSubstr("panne"));
  EXPECT_THAT(answer_of(ScriptedModel::provider_id), HasSubstr("panne"));
  EXPECT_THAT(model.requests(), SizeIs(3)) << "a provider is not its own fallback";
}

TEST_F(AiSettings, KeysAreNeverListedAndThePairedChatIsKept) {
  providers::save_api_key(services, "openai", "sk-secret");
  providers::save_api_key(services, ScriptedModel::provider_id, " ");
  auto listed = providers::list_providers(services);
  EXPECT_FALSE(listed.at(0).has_key);
  EXPECT_EQ(
      json::write(listed.at(2)),
      R"({"id":"openai","label":"OpenAI","kind":"open_ai_compatible","base_url":"https://api.openai.com/v1",)"
      R"("models":["gpt-5-mini"],"requires_key":true,"has_key":true})");

  store::update_assistant_settings(store, [](AssistantSettings& settings) { settings.telegram_chat = 1; });
  providers::save_assistant_settings(store, {.provider_id = "groq", .telegram_chat = 2}, std::nullopt);
  EXPECT_EQ(failure_of([&] { providers::set_ai_provider(store, "GROQ"); }), "fournisseur inconnu : GROQ");
  EXPECT_EQ(providers::assistant_status(services).settings,
            (AssistantSettings{.provider_id = "groq", .telegram_chat = 1}));
}

TEST_F(AiSettings, AnUnreadableRecordIsReplacedOnlyWhenTheUserStartsOver) {
  store::set_setting_json(store, store::keys::assistant,
                          R"({"provider_id":"groq","telegram_chat":7,"schedule":1})");
  const AssistantStatus status = providers::assistant_status(services);
  EXPECT_EQ(status.settings, AssistantSettings{});
  EXPECT_EQ(status.unreadable, "leur enregistrement est incomplet ou abîmé");

  const AssistantSettings chosen{.auto_check_minutes = 5, .telegram_chat = 9};
  for (std::optional<bool> start_over : {std::optional<bool>(), std::optional(false)}) {
    EXPECT_EQ(failure_of([&] { providers::save_assistant_settings(store, chosen, start_over); }),
              "réglages de l'assistant illisibles, rien n'est enregistré : leur enregistrement est "
              "incomplet ou abîmé");
  }
  EXPECT_EQ(providers::assistant_status(services).unreadable, status.unreadable);

  providers::save_assistant_settings(store, chosen, true);
  const AssistantStatus after = providers::assistant_status(services);
  EXPECT_EQ(after.settings, (AssistantSettings{.auto_check_minutes = 5}));
  EXPECT_EQ(after.unreadable, std::nullopt);
  EXPECT_EQ(json::write(after).find("unreadable"), std::string::npos);
}

TEST_F(AiSettings, AKeyTestFailsOnlyOnARefusedKey) {
  const std::string accepted = "(no failure)";
  const std::tuple<int, std::string, std::string> cases[] = {
      {401, "mauvaise clé", "mauvaise clé"},
      {403, "interdit", "interdit"},
      {400, "API_KEY_INVALID", "API_KEY_INVALID"},
      {401, "", "le fournisseur a répondu 401 (accès non autorisé)"},
      {403, " \n", "le fournisseur a répondu 403 (accès interdit)"},
      {400, "max_tokens", accepted},
      {429, "quota", accepted},
      {500, "", accepted},
      {200, "{}", accepted}};
  for (const auto& [status, body, failure] : cases) {
    web.on("googleapis.com", {.status = status, .body = body});
    EXPECT_EQ(failure_of([&] { providers::test_api_key(services, "gemini", "key"); }), failure) << status;
  }
  web.cut_on("googleapis.com", {.status = 401, .body = R"({"error":{"message":"API key)"});
  EXPECT_EQ(failure_of([&] { providers::test_api_key(services, "gemini", "key"); }),
            "le fournisseur a répondu 401 (accès non autorisé)")
      << "a refusal whose body breaks off";
  EXPECT_EQ(failure_of([&] { providers::test_api_key(services, "x", "key"); }), "fournisseur inconnu");
  EXPECT_FALSE(providers::list_providers(services).back().has_key);
}

TEST_F(AiSettings, AKeyIsTestedWithoutTheBlanksThatSavingItTakesAway) {
  web.on("api.openai.com", {.status = 200, .body = "{}"});
  providers::test_api_key(services, "openai", " sk-1\n");
  EXPECT_EQ(web.requests().at(0).header("authorization"), "Bearer sk-1");
  EXPECT_EQ(failure_of([&] { providers::test_api_key(services, "openai", " \t"); }),
            "clé API manquante pour OpenAI");
  EXPECT_THAT(web.requests(), SizeIs(1));
}

TEST_F(AiSettings, OneMailGoesToTheModelOnlyIfThePresortLeavesIt) {
  EXPECT_FALSE(providers::classify_email(services, "unknown", {.subject = "Facture"}).verdict);

  // The system's time is set while the model answers.
  model.always([&](const ModelRequest&) {
    clock.set("2026-03-10T12:00:00+01:00");
    return ScriptedModel::says(R"({"category":"press","summary":"Interview"})");
  });
  ClassifyResult result =
      providers::classify_email(services, ScriptedModel::provider_id, {.subject = "Bonjour"});
  EXPECT_LT(result.elapsed_ms, 60'000u);
  result.elapsed_ms = 0;
  EXPECT_EQ(
      json::write(result),
      R"({"presort":{"decision":null,"signals":["unknown_sender"],"matched_presets":[]},)"
      R"("classification":{"category":"press","importance":"normal","confidence":0.5,"reasons":[],)"
      R"("source":"llm","action":{"type":"none"}},"verdict":{"category":"press","importance":"normal",)"
      R"("confidence":0.5,"reasons":[],"needs_reply":false,"summary":"Interview","model":"scripted-model"},)"
      R"("elapsed_ms":0})");
}

TEST_F(AiSettings, TheRecommendedModelFollowsTheHardware) {
  EXPECT_EQ(json::write(providers::parse_gpu_lines("RTX, Ti , 8192\r\nbruit\nA100, [N/A]\n")),
            R"([{"name":"RTX, Ti","vram_gb":8.0},{"name":"A100","vram_gb":null}])");

  const std::tuple<uint32_t, float, std::string_view, ModelProfile> cases[] = {
      {2, 4.0f, "a, 6144\nb, 8192", ModelProfile::max},
      {8, 15.9f, "a, 8188", ModelProfile::standard},
      {16, 14.9f, "a, nan", ModelProfile::light},
      {16, 14.9f, "a, inf", ModelProfile::light},
      {4, 32.0f, "", ModelProfile::light}};
  for (auto [threads, ram, gpus, profile] : cases) {
    EXPECT_EQ(providers::recommended_profile({"", threads, ram, providers::parse_gpu_lines(gpus)}), profile)
        << ram;
  }
  EXPECT_EQ(providers::hardware_info(services).info.ram_gb, 16);
}

}  // namespace
}  // namespace plivet::test
