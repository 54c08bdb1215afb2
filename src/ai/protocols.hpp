#pragma once

#include <nlohmann/json_fwd.hpp>

#include "ai/catalogue.hpp"

// The three ways of speaking to a model over HTTP, and what they share.
namespace plivet::ai {

struct Endpoint {
  Network network;
  ProviderConfig config;
  std::optional<std::string> key;

  std::string first_model_or(std::string_view fallback) const;
  // Posts to a path under the base address. Anything but a 2xx answer in JSON throws AiError.
  nlohmann::json post(std::string_view path, std::vector<HttpHeader> headers,
                      const nlohmann::json& body) const;

  [[noreturn]] void refuse_answer(const nlohmann::json& answer) const;
  // The "text" of every block of the array at this pointer, end to end. Refuses an answer that has none.
  std::string joined_blocks(const nlohmann::json& answer, std::string_view pointer) const;
};

Completion ask_openai_compatible(const Endpoint& endpoint, const ChatRequest& request);
Completion ask_anthropic(const Endpoint& endpoint, const ChatRequest& request);
Completion ask_gemini(const Endpoint& endpoint, const ChatRequest& request);

}  // namespace plivet::ai
