#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plivet::test {

struct TestApp;

// Telegram's side of one bot. Like the real one, it holds a poll open until there is news, and forgets the
// updates below the offset that it is asked for.
class ScriptedBot {
 public:
  static constexpr int64_t owner = 4242;

  explicit ScriptedBot(TestApp& app, std::string token = "123:secret");
  ~ScriptedBot();

  const std::string& token() const { return token_; }
  // Stores the link to the owner's chat, without starting to poll.
  void link();

  // Someone writes to the bot. The texts arrive together.
  void receive(const std::vector<std::string>& texts, int64_t chat = owner);
  // The owner answers the message that it was sent `count`-th, as `await_sent` counts them.
  void receive_reply(const std::string& text, std::size_t count);
  // A message with other content than a text: "voice", "photo".
  void receive_media(const std::string& kind);
  // An update that Telegram would never send: its message's fields hold this JSON instead.
  void receive_malformed(const std::string& message_fields);

  // What the application has written to a chat, oldest first.
  std::vector<std::string> sent(int64_t chat = owner) const;
  // What Telegram has fetched to show previews of links: the rest of each text from its first address.
  std::vector<std::string> fetched() const;
  // Waits until it has written this many texts to the owner, and answers the last of them.
  std::string await_sent(std::size_t count) const;

  // From now on every message is refused with this description, until an empty one ends the refusal.
  void refuse_messages(std::string description);
  // The next message reaches the chat, but Telegram's answer to it is lost: these bytes come instead, or none
  // at all for as long as the bot lives.
  void lose_next_answer(std::optional<std::string> instead);
  // The next requests that only confirm the updates read so far are refused, and confirm nothing.
  void refuse_confirmations(int count);

 private:
  struct State;
  TestApp& app_;
  std::string token_;
  // Shared with the peer's routes, which may outlive this object.
  std::shared_ptr<State> state_;
};

}  // namespace plivet::test
