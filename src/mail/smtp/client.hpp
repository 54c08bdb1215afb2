#pragma once

#include <memory>

#include "mail/net/credentials.hpp"
#include "mail/net/etpan_stream.hpp"

struct mailsmtp;

// Private to this layer.
namespace plivet::smtp {

// The server said no, with a 4xx or 5xx reply.
class Refusal : public Error {
 public:
  Refusal(int code, std::string words, const std::string& text)
      : Error(text), code(code), words(std::move(words)) {}
  int code;
  std::string words;  // the server's, as readable text
};

// The server said something that is neither the yes expected nor a no.
class UnreadableReply : public Error {
 public:
  using Error::Error;
};

// One SMTP connection. Besides the two errors above, its methods throw those of net::Stream.
//
// libetpan runs the mail transaction. The opening is spoken on the stream itself, because libetpan takes no
// hello name, does not see XOAUTH2 among the mechanisms and needs SASL plug-ins for the others.
class Client {
 public:
  // Once it is constructed, the connection is encrypted.
  Client(const ServerConfig& server, const Deadline& deadline);

  void sign_in(std::string_view user, const Credentials& credentials);
  void mail_from(const std::string& address);
  void rcpt_to(const std::string& address);
  void begin_data();
  // Returns once the server has accepted the message. Another mail transaction may follow.
  void send_data(std::string_view message);
  // Ends the connection without waiting for the server's answer.
  void quit();
  // Whether the whole message of the transaction under way went up, after which only the server knows
  // whether it took it: a server takes a message at its last line, and none that was cut off before.
  bool handed_over() const { return data_begun_ && lent_stream_.wrote_all(); }

 private:
  struct Reply {
    int code = 0;
    std::vector<std::string> lines;
  };
  struct CloseSession {
    void operator()(mailsmtp* session) const;
  };

  void restart_time_limit();
  std::size_t read_reply(std::span<char> into);
  Reply exchange(std::string_view command);
  Reply exchange(std::string_view command, int expected_code);
  void hello();
  bool announces(std::string_view extension, std::string_view parameter = "") const;
  template <class Step, class... Arguments>
  void run(Step step, Arguments... arguments);

  Deadline deadline_;
  net::Stream stream_;
  net::EtpanStream lent_stream_{[this](std::span<char> into) { return read_reply(into); }, stream_};
  // Of the reply that libetpan is reading.
  std::size_t reply_lines_ = 0;
  std::size_t reply_line_bytes_ = 0;
  std::unique_ptr<mailsmtp, CloseSession> session_;
  std::vector<std::string> extensions_;
  std::size_t uploaded_ = 0;
  bool data_begun_ = false;
};

}  // namespace plivet::smtp
