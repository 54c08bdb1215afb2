#include "ai/protocols.hpp"
#include "base/addresses.hpp"
#include "base/json_value.hpp"
#include "base/text.hpp"

namespace plivet::ai {
namespace {

bool is_openrouter(const ProviderConfig& config) {
  return text::contains(config.base_url, addresses::openrouter_domain);
}

json::Value request_body(const ProviderConfig& config, const ChatRequest& request, const std::string& model) {
  json::Value messages = json::Value::array();
  for (const ChatMessage& message : request.messages) {
    messages.push_back({{"role", id_of(message.role)}, {"content", message.content}});
  }
  json::Value body = {{"model", model},
                      {"messages", std::move(messages)},
                      {"max_tokens", request.max_tokens},
                      {"temperature", request.temperature}};
  if (request.json) body["response_format"] = {{"type", "json_object"}};
  if (is_openrouter(config)) {
    if (config.models.size() > 1) body["models"] = config.models;
    body["reasoning"] = {{"effort", "low"}, {"exclude", true}};
  }
  return body;
}

Completion request_once(const Endpoint& endpoint, const ChatRequest& request, const std::string& model) {
  std::vector<HttpHeader> headers;
  if (endpoint.key) {
    headers.push_back({.name = "Authorization", .value = "Bearer " + *endpoint.key, .secret = true});
  }
  if (is_openrouter(endpoint.config)) headers.push_back({"X-Title", "Plivet"});
  json::Value answer =
      endpoint.post("chat/completions", std::move(headers), request_body(endpoint.config, request, model));

  // A model that reasons first can reach the limit before it has written anything.
  bool truncated = json::text_at(answer, "/choices/0/finish_reason") == "length";
  std::optional<std::string> content = json::text_at(answer, "/choices/0/message/content");
  if (!content && !truncated) endpoint.refuse_answer(answer);
  return {content.value_or(""), json::text_at(answer, "/model").value_or(model), truncated};
}

}  // namespace

Completion ask_openai_compatible(const Endpoint& endpoint, const ChatRequest& request) {
  // OpenRouter is sent the whole list and goes down it by itself.
  if (is_openrouter(endpoint.config)) {
    return request_once(endpoint, request, endpoint.first_model_or("default"));
  }

  AiError last_error = AiError::unexpected("aucun modèle configuré");
  for (const std::string& model : endpoint.config.models) {
    try {
      return request_once(endpoint, request, model);
    } catch (const AiError& error) {
      last_error = error;
    }
  }
  throw AiError(last_error);
}

}  // namespace plivet::ai
