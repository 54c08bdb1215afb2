#include "ai/protocols.hpp"
#include "base/json_value.hpp"

namespace plivet::ai {
namespace {

json::Value request_body(const ChatRequest& request) {
  json::Value instructions = json::Value::array();
  json::Value contents = json::Value::array();
  for (const ChatMessage& message : request.messages) {
    json::Value part = {{"text", message.content}};
    if (message.role == ChatRole::system) {
      instructions.push_back(std::move(part));
    } else {
      contents.push_back({{"role", message.role == ChatRole::user ? "user" : "model"},
                          {"parts", json::Value::array({part})}});
    }
  }
  json::Value generation = {{"maxOutputTokens", request.max_tokens}, {"temperature", request.temperature}};
  if (request.json) generation["responseMimeType"] = "application/json";
  return {{"systemInstruction", {{"parts", std::move(instructions)}}},
          {"contents", std::move(contents)},
          {"generationConfig", std::move(generation)}};
}

}  // namespace

Completion ask_gemini(const Endpoint& endpoint, const ChatRequest& request) {
  std::string model = endpoint.first_model_or("");
  json::Value answer =
      endpoint.post(fmt::format("models/{}:generateContent", model),
                    {{.name = "x-goog-api-key", .value = endpoint.key.value_or(""), .secret = true}},
                    request_body(request));
  return {.text = endpoint.joined_blocks(answer, "/candidates/0/content/parts"),
          .model = model,
          .truncated = json::text_at(answer, "/candidates/0/finishReason") == "MAX_TOKENS"};
}

}  // namespace plivet::ai
