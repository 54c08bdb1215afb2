#pragma once

#include <functional>

#include "mail/imap/parser.hpp"
#include "mail/imap/response.hpp"

namespace plivet::imap {

// The exchange of commands and answers; ImapSession gives them their meaning. libetpan only parses the data
// that was asked for: it lets line breaks into its commands, drops the response code of a refusal, and gives
// up on any response that it does not know. Every failure is a MailError, whose detail for a refusal is the
// server's status, response code and text.
class Connection {
 public:
  using OnLine = std::function<void(std::string_view)>;
  using Wanted = std::function<bool(const Response&)>;

  // How long a read or a write may wait with nothing moving, whatever time the deadline leaves: a server
  // that falls silent would otherwise hold its command until the deadline, often the end of the program.
  static constexpr Duration stall_limit = 2min;

  Connection(const ServerConfig& server, const Deadline& deadline) : stream_(server, deadline) {
    stream_.set_stall_limit(stall_limit);
  }

  net::Stream& stream() { return stream_; }
  // The handshake after an accepted STARTTLS. What was heard in the clear is forgotten with the bytes not
  // yet read: anyone on the way could have said it.
  void start_tls();
  // False once a command was left unfinished: no later answer could be trusted to be its own.
  bool usable() const { return !awaiting_answer_; }

  // For a command of which only the outcome matters. Nothing else of the answer is parsed, so that an oddity
  // in it cannot pass off a move or an append that was done as a failure. Answers the text that follows the
  // tag of its completion, such as "OK [COPYUID 7 1:3 10:12] done". The untagged responses before it go to
  // `on_untagged`, as they came.
  std::string run(std::string_view command, const OnLine& on_untagged = {});
  // For a command that brings data. The other responses, which a server may send at any time, are dropped.
  Answer query(std::string_view command, const Wanted& wanted, const OnFetch& on_fetch = {});

  // The steps of a command in which the client speaks again.
  void begin(std::string_view command);
  // True when the server asks for more, false when it has completed the command.
  bool await_continuation(const OnLine& on_untagged = {});
  void expect_continuation(const OnLine& on_untagged = {});
  void send_line(std::string_view bytes);
  void finish(const OnLine& on_untagged = {});

  // One response without its literals; nothing at the end of the stream.
  std::optional<std::string> read_outline();

 private:
  std::optional<Response> next_of_answer(std::size_t room);
  void note_farewell(const Response& response);
  template <class Step>
  auto on_stream(Step step);

  net::Stream stream_;
  int tag_ = 0;
  bool awaiting_answer_ = false;
  std::string farewell_;    // the server's reason for hanging up, if it gave one
  std::string completion_;  // of the last command completed
};

}  // namespace plivet::imap
