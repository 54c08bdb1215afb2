#pragma once

#include "app/chat/records.hpp"
#include "app/services/services.hpp"

// The assistant panel's conversation. The page keeps the history: each call takes it and gives it back grown.
// Once a tool has run, a call no longer fails but says why it stopped, lest the user have it run a second
// time.
namespace plivet::chat {

ChatResponse assistant_chat(const Services& services, std::string_view provider_id,
                            std::vector<ChatTurn> history, std::string message);

// Runs a pending action or tells the model of its refusal, then lets the model go on.
ChatResponse assistant_confirm(const Services& services, std::string_view provider_id,
                               std::vector<ChatTurn> history, const PendingAction& action, bool approved);

}  // namespace plivet::chat
