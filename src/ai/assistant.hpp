#pragma once

#include "ai/provider.hpp"
#include "core/command_words.hpp"

namespace plivet {

// One thing that the remote assistant's model asks Plivet to do.
PLIVET_ENUM(AssistantVerb, sync, read, draft, revise, cancel, send, file)

struct AssistantAction {
  AssistantVerb verb = AssistantVerb::sync;
  // Of drafts for `revise` and `send`, else of mails. `read` and `revise` have at least one.
  assistant::Numbers numbers;
  std::string instruction;     // never empty for `revise`
  Place place = Place::filed;  // of `file`

  bool operator==(const AssistantAction&) const = default;
};

struct AssistantAnswer {
  std::string reply;
  std::vector<AssistantAction> actions;
};

// All that the model knows when it answers.
struct AssistantContext {
  std::string conversation;
  std::string mailbox;
  std::string drafts;
  std::string last_mentioned;
  std::string results;  // of the actions that it has asked for about this message
  std::string message;
};

namespace ai {

ChatRequest assistant_request(const AssistantContext& context);

// Drops the actions that are unknown or incomplete. Throws AiError.
AssistantAnswer parse_assistant_answer(std::string_view answer);

}  // namespace ai
}  // namespace plivet
