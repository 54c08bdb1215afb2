#pragma once

#include "app/services/services.hpp"

namespace plivet::remote {

// Opens the messages that Plivet words itself, as opposed to the model.
inline constexpr std::string_view assistant_prefix = "Plivet ·";

// The sentence, after that prefix.
template <class... Args>
std::string signed_text(fmt::format_string<Args...> sentence, Args&&... args) {
  return fmt::format("{} {}", assistant_prefix, fmt::format(sentence, std::forward<Args>(args)...));
}

// Sends the text to the linked Telegram chat, then records it in the conversation. Without a linked chat it
// does nothing. Answers as `telegram::send_to_linked_chat` does.
std::optional<int64_t> send_to_chat(const Services& services, std::string_view text);

// The conversation is the last 14 turns of the last 12 hours, each cut to 700 characters.
void remember_turn(const Services& services, bool from_user, std::string_view text);
// A line for each turn, as the model reads it.
std::string conversation_text(const Services& services);

}  // namespace plivet::remote
