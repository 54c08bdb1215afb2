#pragma once

#include "app/services/services.hpp"

// The Telegram Bot API. The token is part of every address, and of no failure's text. Nothing is retried.
namespace plivet::telegram {

// Telegram may have done what it was asked, though its answer was lost on the way: it never came, the
// connection dropped, or it does not read. A message may then be on the user's screen. Any other failure is
// Telegram's refusal, or a connection that never opened: that request did nothing.
class Unanswered : public Error {
 public:
  using Error::Error;
};

struct Chat {
  int64_t id = 0;

  // Groups and channels have negative ids.
  bool is_private() const { return id > 0; }
};
PLIVET_RECORD(Chat, id)

// Only what tells which message it was.
struct RepliedMessage {
  int64_t message_id = 0;
};
PLIVET_RECORD(RepliedMessage, message_id)

struct Message {
  // Rises with each message of a chat, whoever writes it.
  std::optional<int64_t> message_id;
  Chat chat;
  std::optional<std::string> text;
  std::optional<json::Raw> voice;
  // The message of the same chat that the user answers, if they chose one.
  std::optional<RepliedMessage> reply_to_message;
};
PLIVET_RECORD(Message, message_id, chat, text, voice, reply_to_message)

struct Update {
  int64_t update_id = 0;
  std::optional<Message> message;
};
PLIVET_RECORD(Update, update_id, message)

// What follows the command "/<name>" in a message, trimmed, or nothing if the message does not open with that
// command. Telegram's menu writes a command to a given bot "/<name>@<bot>"; "/startxyz" is no "/start".
std::optional<std::string_view> command_argument(std::string_view text, std::string_view name);

// Also proves that Telegram accepts the token.
std::string bot_user_name(const Services& services, std::string_view token);

// As plain text, in which no "/word" can be tapped as a command, in as many messages as its length takes. A
// failure leaves the earlier ones sent. Answers the id of the last, or 0 if it is unknown.
int64_t send_message(const Services& services, std::string_view token, int64_t chat_id,
                     std::string_view text);

// The updates from `offset` on, waiting up to `patience` for one. Telegram forgets the earlier ones.
std::vector<Update> get_updates(const Services& services, std::string_view token, int64_t offset,
                                std::chrono::seconds patience);
// Only has Telegram forget them.
void confirm_updates(const Services& services, std::string_view token, int64_t offset);

// For the methods that set one text of the bot's profile.
void set_profile_text(const Services& services, std::string_view token, std::string_view method,
                      std::string_view key, std::string_view value);
void set_profile_photo(const Services& services, std::string_view token, std::string_view jpeg);

}  // namespace plivet::telegram
