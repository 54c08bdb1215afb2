#include "support/smtp_peer.hpp"

#include <fmt/core.h>

#include "base/text.hpp"

namespace plivet::test {

SmtpPeer::SmtpPeer(Script script) : script_(std::move(script)) {}

AccountConfig SmtpPeer::account(std::string host) const {
  const std::string alice = "alice@example.test";
  return {.id = alice,
          .label = alice,
          .email = alice,
          .username = alice,
          .imap = {"imap.invalid", 993},
          .smtp = {std::move(host), server_.port(), script_.security}};
}

void SmtpPeer::play(PeerConnection& client) {
  bool encrypted = script_.security == Security::tls;
  if (encrypted && !client.start_tls()) return;
  client.write("220 ready\r\n");

  bool in_message = false;
  std::size_t recipients = 0;
  while (auto line = in_message ? "." : client.read_line()) {
    if (in_message && !take_message(client)) return;
    log_.lock()->commands.push_back(*line);
    if (!encrypted) log_.lock()->clear_commands.push_back(*line);

    std::string answer = answer_to(*line, encrypted);
    if (line->starts_with("MAIL")) recipients = 0;
    if (line->starts_with("RCPT") && answer.starts_with("250") && script_.recipients_at_a_time > 0 &&
        ++recipients > script_.recipients_at_a_time) {
      answer = script_.too_many;
    }
    if (answer == hang_up) return;
    if (answer == go_ahead_and_hang_up) return client.write("354 go ahead\r\n");
    if (answer != silence) client.write(answer + "\r\n");
    in_message = answer.starts_with("354");
    if (*line == "STARTTLS" && answer.starts_with("220")) {
      if (!client.start_tls()) return;
      encrypted = true;
    }
  }
}

std::string SmtpPeer::answer_to(const std::string& line, bool encrypted) const {
  for (const auto& [start, answer] : script_.answers) {
    if (start.empty() ? line.empty() : line.starts_with(start)) return answer;
  }
  if (line.starts_with("EHLO")) {
    std::string answer = "250-peer\r\n";
    for (const std::string& extension : encrypted ? script_.extensions : script_.clear_extensions) {
      answer += fmt::format("250-{}\r\n", extension);
    }
    return answer + "250 8BITMIME";
  }
  if (line == "STARTTLS") return "220 go ahead";
  if (line.starts_with("AUTH")) return "235 welcome";
  return line == "DATA" ? "354 go ahead" : "250 ok";
}

bool SmtpPeer::take_message(PeerConnection& client) {
  std::string message;
  for (auto line = client.read_line(); line != "."; line = client.read_line()) {
    if (!line) return false;
    message.append(text::strip_prefix(*line, ".").value_or(*line)).append("\r\n");
  }
  log_.lock()->messages.push_back(std::move(message));
  if (script_.on_message) script_.on_message();
  return true;
}

void pass_sent_copy_waits(FakeClock& clock) {
  clock.run_out(1500ms);
  clock.run_out(3000ms);
}

}  // namespace plivet::test
