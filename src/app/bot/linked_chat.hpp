#pragma once

#include "app/services/services.hpp"

// The link is a chat in the settings and a token in the keyring, both read afresh at each use.
namespace plivet::telegram {

struct Link {
  std::string token;
  int64_t chat_id = 0;
};

// Nothing when the chat or the token is missing. Fails when the keyring cannot be read.
std::optional<Link> load_link(const Services& services);

void save_chat(Store& store, std::optional<int64_t> chat_id);

// Answers the id of the message, or 0 if Telegram did not give it; nothing, having sent nothing, when no chat
// is linked.
std::optional<int64_t> send_to_linked_chat(const Services& services, std::string_view text);

void send_test_message(const Services& services);

}  // namespace plivet::telegram
