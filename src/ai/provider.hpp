#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/error.hpp"
#include "base/record.hpp"

namespace plivet {

PLIVET_ENUM(ChatRole, system, user, assistant)

struct ChatMessage {
  ChatRole role = ChatRole::user;
  std::string content;
};

struct ChatRequest {
  std::vector<ChatMessage> messages;
  uint32_t max_tokens = 0;
  float temperature = 0;
  bool json = false;  // asks for a JSON object, where the provider has such a switch
};

struct Completion {
  std::string text;
  std::string model;       // the one that answered
  bool truncated = false;  // the answer stopped at the token limit
};

// A language model, whoever hosts it. It never changes, so it may serve several threads at once.
class Provider {
 public:
  virtual ~Provider() = default;
  virtual const std::string& label() const = 0;
  // Blocks until the model has answered. Throws AiError.
  virtual Completion complete(const ChatRequest& request) const = 0;
};

}  // namespace plivet
