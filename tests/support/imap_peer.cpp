#include "support/imap_peer.hpp"

#include "base/handle.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "support/expect.hpp"

namespace plivet::test {
namespace {

class Actor {
 public:
  explicit Actor(PeerConnection& client) : client_(client) {}

  // False when the dialogue cannot go on.
  bool perform(std::string_view step) {
    std::string_view words = step.substr(3);
    if (step.starts_with("C: ")) return expect(read_command(), words);
    if (step.starts_with("C> ")) return expect(client_.read_line(), words);
    if (step == "START TLS") return client_.start_tls();
    if (step == "HANG UP") return false;
    if (step == "STOP ANSWERING") {
      deaf_ = true;
    } else if (step.starts_with("S> ")) {
      client_.write(words);
    } else {
      bool untagged = words.starts_with('*') || words.starts_with('+');
      // A completion must have some text.
      std::string_view text = !untagged && !text::contains(words, " ") ? " completed" : "";
      client_.write(fmt::format("{}{}{}\r\n", untagged ? "" : tag_ + ' ', words, text));
    }
    return true;
  }

  void see_out() {
    while (deaf_ && client_.read_line()) continue;
    while (auto command = read_command()) {
      if (!expect(command, "LOGOUT")) return;
      perform("S: OK");
    }
  }

 private:
  std::optional<std::string> read_command() {
    auto line = client_.read_line();
    if (!line) return std::nullopt;
    auto halves = text::split_first(*line, " ").value_or(text::Halves(*line, ""));
    tag_ = halves.first;
    std::string command(halves.second);
    while (command.ends_with('}')) command += read_literal(command.substr(command.rfind('{') + 1));
    return command;
  }

  // With the rest of its line.
  std::string read_literal(const std::string& announcement) {
    if (!announcement.ends_with("+}")) client_.write("+ go on\r\n");
    std::string bytes = "\r\n" + client_.read(std::stoul(announcement));
    return bytes + client_.read_line().value_or("");
  }

  static bool expect(const std::optional<std::string>& said, std::string_view expected) {
    auto start = text::strip_suffix(expected, "...");
    if (said && (start ? said->starts_with(*start) : *said == expected)) return true;
    ADD_FAILURE() << "the IMAP peer expected\n  " << expected << "\nbut the client "
                  << (said ? "said\n  " + *said : "left");
    return false;
  }

  PeerConnection& client_;
  std::string tag_;
  bool deaf_ = false;
};

}  // namespace

std::string imap_literal(std::string_view bytes) {
  return fmt::format("{{{}}}\r\n{}", bytes.size(), bytes);
}

Dialogue joined(std::initializer_list<Dialogue> pieces) {
  Dialogue whole;
  for (const Dialogue& piece : pieces) append(whole, piece);
  return whole;
}

ImapPeer::ImapPeer(std::initializer_list<std::string> dialogue, Security security)
    : ImapPeer(Dialogue(dialogue), security) {}

ImapPeer::ImapPeer(const Dialogue& dialogue, Security security)
    : ImapPeer(std::vector<Dialogue>(1, dialogue), security) {}

ImapPeer::ImapPeer(std::vector<Dialogue> dialogues, Security security)
    : dialogues_(std::move(dialogues)),
      security_(security),
      steps_played_(std::vector<std::size_t>(dialogues_.size())) {
  server_.emplace([this](PeerConnection& client, std::size_t number) { play(client, number); });
}

ImapPeer::~ImapPeer() {
  std::size_t connections = server_->connections();
  server_.reset();
  EXPECT_EQ(connections, dialogues_.size()) << "connections to the IMAP peer";
}

AccountConfig ImapPeer::account(std::string host) const {
  const std::string address = "alice@example.test";
  ServerConfig server{std::move(host), server_->port(), security_};
  return {
      .id = address, .label = address, .email = address, .username = address, .imap = server, .smtp = server};
}

void ImapPeer::await_end() const {
  wait_until([&] { return steps_played_.copy() == mapped(dialogues_, &Dialogue::size); });
}

void ImapPeer::await_ended(std::size_t connections) const {
  wait_until([&] { return ended_.copy() >= connections; });
}

void ImapPeer::play(PeerConnection& client, std::size_t number) {
  const OnExit counted([&] { ++*ended_.lock(); });
  if (number >= dialogues_.size() || (security_ == Security::tls && !client.start_tls())) return;
  const Dialogue& dialogue = dialogues_[number];
  Actor actor(client);
  if (dialogue.empty() || !(dialogue.front().starts_with("S:") || dialogue.front().starts_with("S>"))) {
    for (std::string_view step : {"S: * OK ready", "C: LOGIN ...", "S: OK"}) {
      if (!actor.perform(step)) return;
    }
  }
  for (const std::string& step : dialogue) {
    bool goes_on = actor.perform(step);
    ++(*steps_played_.lock())[number];
    if (!goes_on) return;
  }
  actor.see_out();
}

}  // namespace plivet::test
