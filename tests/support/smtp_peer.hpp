#pragma once

#include <map>
#include <vector>

#include "base/tasks.hpp"
#include "core/account.hpp"
#include "support/fake_clock.hpp"
#include "support/line_peer.hpp"

namespace plivet::test {

// A submission server that says yes to everything, except where its script says otherwise.
class SmtpPeer {
 public:
  // Answers with a meaning of their own.
  static constexpr const char* hang_up = "HANG UP";
  static constexpr const char* silence = "SILENCE";
  // Asks for the message, and hangs up instead of reading it.
  static constexpr const char* go_ahead_and_hang_up = "354 HANG UP";

  struct Script {
    Security security = Security::tls;
    std::vector<std::string> clear_extensions{"STARTTLS"};
    std::vector<std::string> extensions{"AUTH LOGIN PLAIN XOAUTH2"};
    // By the start of the client's line. "." is the end of a message.
    std::map<std::string, std::string> answers;
    // In one mail transaction; a recipient past them is answered `too_many`. 0 for no limit.
    std::size_t recipients_at_a_time = 0;
    std::string too_many = "452 4.5.3 too many recipients";
    // Runs when a whole message has come, before the answer.
    std::function<void()> on_message;
  };

  explicit SmtpPeer(Script script);

  // Alice's account here. It has no IMAP server, so no copy goes to Sent.
  AccountConfig account(std::string host = "smtp.example.test") const;

  // All that the client said outside its messages, and the part of it that was not encrypted.
  std::vector<std::string> commands() const { return log_.copy().commands; }
  std::vector<std::string> clear_commands() const { return log_.copy().clear_commands; }
  std::vector<std::string> messages() const { return log_.copy().messages; }

 private:
  struct Log {
    std::vector<std::string> commands, clear_commands, messages;
  };

  void play(PeerConnection& client);
  std::string answer_to(const std::string& line, bool encrypted) const;
  bool take_message(PeerConnection& client);

  const Script script_;
  Guarded<Log> log_;
  LinePeer server_{[this](PeerConnection& client, std::size_t) { play(client); }};
};

// After a send, the application waits twice for the server to file a copy in Sent. This lets both waits pass.
void pass_sent_copy_waits(FakeClock& clock);

}  // namespace plivet::test
