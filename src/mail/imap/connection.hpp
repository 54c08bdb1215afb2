#pragma once

#include <functional>

#include "base/handle.hpp"
#include "mail/net/etpan_stream.hpp"

struct mailimap;
struct mailimap_msg_att;

namespace plivet::imap {

// The exchange of commands and answers; ImapSession gives them their meaning. Commands are written here,
// because libetpan lets line breaks into its strings. Every failure is a MailError, whose detail for a
// refusal is the server's status, response code and text.
class Connection {
 public:
  using OnFetch = std::function<void(const mailimap_msg_att&)>;
  using OnLine = std::function<void(std::string_view)>;

  Connection(const ServerConfig& server, const Deadline& deadline);

  net::Stream& stream() { return stream_; }
  // False once a command was left unfinished: no later answer could be trusted to be its own.
  bool usable() const { return !awaiting_answer_; }

  // For a command of which only the outcome matters. Nothing else of the answer is parsed, so that an oddity
  // in it cannot pass off a move or an append that was done as a failure.
  void run(std::string_view command);
  // For a command that brings data, which is in the session answered until the next query.
  const mailimap& query(std::string_view command, const OnFetch& on_fetch = {});

  // The steps of a command in which the client speaks again.
  void begin(std::string_view command);
  // True when the server asks for more, false when it has completed the command.
  bool await_continuation(const OnLine& on_untagged = {});
  void expect_continuation(const OnLine& on_untagged = {});
  void send_line(std::string_view bytes);
  void finish();

  // One response without its literals; nothing at the end of the stream.
  std::optional<std::string> read_response();

 private:
  static void release(mailimap* parser);
  void skip_literals(std::string line);
  void note_farewell(std::string_view response);
  bool completes_command(std::string_view response);
  template <class Step>
  auto on_stream(Step step);

  net::Stream stream_;
  net::EtpanStream adapter_{stream_};
  Handle<mailimap, release> parser_;
  int tag_ = 0;
  bool awaiting_answer_ = false;
  std::string farewell_;  // the server's reason for hanging up, if it gave one
};

}  // namespace plivet::imap
