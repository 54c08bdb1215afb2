#include "ai/protocols.hpp"
#include "base/json_value.hpp"
#include "base/text.hpp"

namespace plivet::ai {

Completion ask_anthropic(const Endpoint& endpoint, const ChatRequest& request) {
  std::vector<std::string_view> instructions;
  json::Value messages = json::Value::array();
  for (const ChatMessage& message : request.messages) {
    if (message.role == ChatRole::system) {
      instructions.push_back(message.content);
    } else {
      messages.push_back({{"role", id_of(message.role)}, {"content", message.content}});
    }
  }

  std::string model = endpoint.first_model_or("");
  json::Value answer =
      endpoint.post("messages",
                    {{.name = "x-api-key", .value = endpoint.key.value_or(""), .secret = true},
                     {"anthropic-version", "2023-06-01"}},
                    {{"model", model},
                     {"max_tokens", request.max_tokens},
                     {"temperature", request.temperature},
                     {"system", text::join(instructions, "\n\n")},
                     {"messages", std::move(messages)}});

  return {.text = endpoint.joined_blocks(answer, "/content"),
          .model = json::text_at(answer, "/model").value_or(model),
          .truncated = json::text_at(answer, "/stop_reason") == "max_tokens"};
}

}  // namespace plivet::ai
