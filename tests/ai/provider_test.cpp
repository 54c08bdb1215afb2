#include <future>

#include "ai/catalogue.hpp"
#include "base/json_value.hpp"
#include "base/maker.hpp"
#include "support/expect.hpp"
#include "support/fake_clock.hpp"
#include "support/rerouted_client.hpp"
#include "support/scripted_model.hpp"

namespace plivet::test {
namespace {

class Providers : public testing::Test {
 protected:
  Completion ask(std::string_view id, std::optional<std::string> key = "secret") {
    ChatRequest request{.messages = {{ChatRole::system, "s1"},
                                     {ChatRole::user, "u"},
                                     {ChatRole::system, "s2"},
                                     {ChatRole::assistant, "a"}},
                        .max_tokens = 7,
                        .temperature = 0.5f,
                        .json = true};
    return ai::build_provider({http, clock, Deadline(clock)}, *ai::find_provider(id), key)->complete(request);
  }

  void answer(std::string body, int status = 200) { web.on("/", {.status = status, .body = body}); }

  PeerRequest expect_sent(std::string_view target, std::string_view body) {
    PeerRequest sent = web.requests().at(0);
    EXPECT_EQ(sent.target, target);
    EXPECT_EQ(json::read<json::Value>(sent.body), json::read<json::Value>(body));
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.header("user-agent"), user_agent());
    return sent;
  }

  FakeClock clock;
  HttpPeer web;
  ReroutedClient http{web.url()};
};

TEST_F(Providers, OpenRouterGetsEveryModelInOneRequest) {
  answer(R"({"model":"chosen","choices":[{"finish_reason":"length","message":{}}]})");
  Completion completion = ask("openrouter_free");
  EXPECT_EQ(std::tie(completion.text, completion.model, completion.truncated),
            std::tuple("", "chosen", true));

  PeerRequest sent = expect_sent("/openrouter.ai/api/v1/chat/completions", R"({
    "model": "google/gemma-4-31b-it:free", "max_tokens": 7, "temperature": 0.5,
    "models": ["google/gemma-4-31b-it:free", "nvidia/nemotron-3.5-super-vl:free",
               "dots-studio/dots-3-note-preview:free"],
    "messages": [{"role": "system", "content": "s1"}, {"role": "user", "content": "u"},
                 {"role": "system", "content": "s2"}, {"role": "assistant", "content": "a"}],
    "response_format": {"type": "json_object"}, "reasoning": {"effort": "low", "exclude": true}})");
  EXPECT_EQ(sent.header("authorization"), "Bearer secret");
  EXPECT_EQ(sent.header("x-title"), "Plivet");
}

TEST_F(Providers, ElsewhereTheModelsAreTriedInTurn) {
  web.on("/api.mammouth.ai/v1/chat/completions", [](const PeerRequest& request) {
    if (!text::contains(request.body, "claude-haiku")) return HttpResponse{.status = 404};
    return HttpResponse{.status = 200, .body = R"({"choices":[{"message":{"content":"oui"}}]})"};
  });
  EXPECT_EQ(ask("mammouth").model, "claude-haiku-5-5");
  ASSERT_THAT(web.requests(), SizeIs(2));
  EXPECT_THAT(web.requests()[0].body, Not(HasSubstr("reasoning")));
}

TEST_F(Providers, AnthropicTakesTheInstructionsApart) {
  answer(R"({"content":[{"type":"thinking"},{"text":"a"},3,{"text":"b"}],"stop_reason":"max_tokens"})");
  Completion completion = ask("anthropic");
  EXPECT_EQ(std::tie(completion.text, completion.model, completion.truncated),
            std::tuple("ab", "claude-haiku-5-5", true));

  PeerRequest sent = expect_sent("/api.anthropic.com/v1/messages", R"({
    "model": "claude-haiku-5-5", "max_tokens": 7, "temperature": 0.5, "system": "s1\n\ns2",
    "messages": [{"role": "user", "content": "u"}, {"role": "assistant", "content": "a"}]})");
  EXPECT_EQ(sent.header("x-api-key"), "secret");
  EXPECT_EQ(sent.header("anthropic-version"), "2023-06-01");
}

TEST_F(Providers, GeminiReadsTheFirstCandidate) {
  answer(
      R"({"candidates":[{"content":{"parts":[{"text":"a"},{"text":"b"}]}},{"finishReason":"MAX_TOKENS"}]})");
  Completion completion = ask("gemini");
  EXPECT_EQ(std::tie(completion.text, completion.truncated), std::tuple("ab", false));

  PeerRequest sent =
      expect_sent("/generativelanguage.googleapis.com/v1beta/models/gemini-flash-latest:generateContent", R"({
    "systemInstruction": {"parts": [{"text": "s1"}, {"text": "s2"}]},
    "contents": [{"role": "user", "parts": [{"text": "u"}]}, {"role": "model", "parts": [{"text": "a"}]}],
    "generationConfig": {"maxOutputTokens": 7, "temperature": 0.5, "responseMimeType": "application/json"}})");
  EXPECT_EQ(sent.header("x-goog-api-key"), "secret");
}

TEST_F(Providers, ANumberTooLargeForAnyFieldSpoilsNoAnswer) {
  answer(R"({"choices":[{"message":{"content":"oui"}}],"usage":{"total_tokens":18446744073709551616}})");
  EXPECT_EQ(ask("openai").text, "oui");
}

TEST_F(Providers, TheLocalModelNeedsNoKey) {
  web.on("/v1/chat/completions", ScriptedModel::says("oui"));
  ProviderConfig config = *ai::find_provider("local");
  config.base_url = web.url() + "/v1//";
  EXPECT_EQ(ai::build_provider({http, clock, Deadline(clock)}, config, " ")->complete({}).text, "oui");
  EXPECT_EQ(web.requests().at(0).header("authorization"), std::nullopt);
  EXPECT_EQ(failure_of([&] { ask("openai", " "); }), "clé API manquante pour OpenAI");
}

TEST_F(Providers, EachFailureHasItsSentence) {
  auto reset_at = [](std::string_view value) {
    return fmt::format(
        R"({{"error":{{"message":"quota","metadata":{{"headers":{{"X-RateLimit-Reset":{}}}}}}}}})", value);
  };
  const std::tuple<int, std::string, std::string> cases[] = {
      {200, "<html>", "requête réseau impossible : réponse illisible"},
      {200, R"({"choices": []})", R"(réponse inattendue du fournisseur : {"choices":[]})"},
      {200, "[1]", "réponse inattendue du fournisseur : [1]"},
      {429, "lent\xff", "le fournisseur a répondu 429 : lent\uFFFD"},
      {401, "", "le fournisseur a répondu 401 (accès non autorisé)"},
      {429, "Daily limit", "Le tri reprend demain. Pour"},
      {429, reset_at("1773158700000"), "Le tri reprend aujourd'hui à 17:05."},
      {429, reset_at(R"("+1773185400000")"), "Le tri reprend demain à 00:30."},
      {429, reset_at("1773158700000.5"), "Le tri reprend demain. Pour"},
      // A daily quota that is said to come back after tomorrow, or to be back already.
      {429, reset_at("1773309600000"), "Le tri reprend demain. Pour"},
      {429, reset_at("1773050400000"), "Le tri reprend demain. Pour"},
      {429, reset_at("9223372036854775807"), "Le tri reprend demain. Pour"}};
  for (const auto& [status, body, sentence] : cases) {
    answer(body, status);
    for (auto id : {"openai", "anthropic", "gemini"}) {
      EXPECT_THAT(failure_of([&] { ask(id); }), HasSubstr(sentence)) << id;
    }
  }
  answer(std::string(2000, 'x'), 500);
  EXPECT_EQ(failure_of([&] { ask("openai"); }), "le fournisseur a répondu 500 : " + std::string(500, 'x'));
}

TEST_F(Providers, ASilentProviderIsGivenUpAfterNinetySeconds) {
  web.hang_on("/");
  auto failure = std::async(std::launch::async, [&] { return failure_of([&] { ask("openai"); }); });
  clock.run_out(90s);
  EXPECT_THAT(failure.get(), StartsWith("requête réseau impossible : "));
}

TEST_F(Providers, AKeyQuotedInARefusalIsNotRepeated) {
  answer("wrong key sk-0123456789abcdef", 401);
  EXPECT_EQ(failure_of([&] { ask("openai", "sk-0123456789abcdef"); }),
            "le fournisseur a répondu 401 : wrong key ***");
}

TEST_F(Providers, AKeyGoesNowhereButInItsHeaderToItsProvider) {
  web.on("/", {.status = 307, .headers = {{"Location", "https://elsewhere.example/"}}});
  web.on("/elsewhere.example/", {.status = 500});
  for (auto id : {"openai", "anthropic", "gemini"}) {
    EXPECT_THROW(ask(id, "secret\r\nX-Evil: 1"), AiError);
    EXPECT_THROW(ask(id), AiError);
  }
  EXPECT_THAT(web.requests(), SizeIs(6));
  ASSERT_THAT(web.requests("/elsewhere.example/"), SizeIs(3));
  for (const PeerRequest& request : web.requests("/elsewhere.example/")) {
    for (const HttpHeader& header : request.headers) EXPECT_THAT(header.value, Not(HasSubstr("secret")));
  }
}

}  // namespace
}  // namespace plivet::test
