#include "support/scripted_model.hpp"

#include "app/store/secrets.hpp"
#include "base/json_value.hpp"
#include "base/lists.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

ModelRequest read_request(const PeerRequest& request) {
  auto messages = json::read<json::Value>(request.body).at("messages");
  return {.system = messages.front().at("role") == "system"
                        ? messages.front().at("content").get<std::string>()
                        : "",
          .user = messages.back().at("content").get<std::string>(),
          .body = request.body};
}

HttpResponse completion(std::string_view text, std::string_view finish_reason) {
  json::Value choice = {{"finish_reason", finish_reason}, {"message", {{"content", text}}}};
  return {.status = 200,
          .body = json::write(
              json::Value{{"model", ScriptedModel::name}, {"choices", json::Value::array({choice})}})};
}

std::string_view between(std::string_view text, std::string_view before, std::string_view after) {
  return text::split_first(text::split_first(text, before).value().second, after).value().first;
}

}  // namespace

std::vector<ModelRequest::Mail> ModelRequest::mails() const {
  std::vector<Mail> mails;
  for (std::string_view piece : text::split(user, "</email>")) {
    if (!text::contains(piece, "<email id=")) continue;
    mails.push_back({.id = text::parse_integer<int>(between(piece, "<email id=\"", "\"")).value(),
                     .subject = std::string(between(piece, "\nSubject: ", "\n")),
                     .text = std::string(text::split_first(piece, ">\n").value().second)});
  }
  return mails;
}

ScriptedModel::ScriptedModel(TestApp& app) : ScriptedModel(app.web) {
  store::write_secret(app.keyring, store::api_key_entry(provider_id), "scripted-key");
}

ScriptedModel::ScriptedModel(HttpPeer& web) {
  always({.status = 500, .body = "the scripted model was told nothing to say"});
  web.on("/openrouter.ai/api/v1/chat/completions", [shared = state_](const PeerRequest& peer_request) {
    ModelRequest request = read_request(peer_request);
    Script script;
    {
      auto state = shared->lock();
      state->requests.push_back(request);
      if (!state->queued.empty()) {
        HttpResponse response = std::move(state->queued.front());
        state->queued.pop_front();
        return response;
      }
      script = state->script;
    }
    return script(request);
  });
}

void ScriptedModel::always(Script script) {
  state_->lock()->script = std::move(script);
}

void ScriptedModel::always(HttpResponse response) {
  always([response = std::move(response)](const ModelRequest&) { return response; });
}

void ScriptedModel::once(HttpResponse response) {
  state_->lock()->queued.push_back(std::move(response));
}

HttpResponse ScriptedModel::says(std::string_view text) {
  return completion(text, "stop");
}

HttpResponse ScriptedModel::says_cut_short(std::string_view text) {
  return completion(text, "length");
}

HttpResponse ScriptedModel::quota_spent(std::optional<Instant> reset) {
  json::Value body;
  body["error"]["message"] = "Rate limit exceeded: free-models-per-day";
  if (reset)
    body["error"]["metadata"]["headers"]["X-RateLimit-Reset"] = std::to_string(unix_seconds(*reset) * 1000);
  return {.status = 429, .body = json::write(body)};
}

ScriptedModel::Script ScriptedModel::sorts(std::vector<Opinion> opinions) {
  return [opinions = std::move(opinions)](const ModelRequest& request) {
    json::Value results = json::Value::array();
    for (const ModelRequest::Mail& mail : request.mails()) {
      const Opinion* opinion =
          find_first(opinions, [&](const Opinion& one) { return text::contains(mail.subject, one.subject); });
      if (!opinion) continue;
      results.push_back({{"id", mail.id},
                         {"category", opinion->category},
                         {"importance", opinion->importance},
                         {"confidence", 0.9},
                         {"reasons", json::Value::array({"Avis du modèle"})},
                         {"needs_reply", opinion->needs_reply},
                         {"summary", "Résumé : " + mail.subject}});
    }
    return says(json::write(json::Value{{"results", std::move(results)}}));
  };
}

}  // namespace plivet::test
