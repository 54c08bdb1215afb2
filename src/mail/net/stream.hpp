#pragma once

#include <memory>
#include <optional>
#include <span>

#include "base/deadline.hpp"
#include "core/account.hpp"
#include "mail/net/mail_error.hpp"

namespace plivet::net {

inline constexpr const char* connection_lost = "connexion fermée par le serveur";
inline constexpr const char* answer_too_long = "réponse trop longue du serveur";

// The connection broke while in use; the text is the system's. Each protocol words it in its own way.
class StreamError : public Error {
 public:
  using Error::Error;
};

// A connection to a mail server, for one thread at a time. Whatever blocks is interrupted by the deadline,
// and then throws a MailError of kind `timeout`.
class Stream {
 public:
  // Connects, and secures the connection at once if the server speaks TLS from the first byte. Throws a
  // MailError of kind `connect`, `bridge` or `tls`.
  Stream(const ServerConfig& server, const Deadline& deadline);
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream();

  // Governs from now on. A read that the previous one interrupted can be taken up again.
  void set_deadline(const Deadline& deadline);
  // From now on a read that waits this long with no byte arriving ends as the deadline would end it; none
  // waits for as long as the deadline allows. A transfer that keeps sending is never cut.
  void set_stall_limit(std::optional<Duration> limit) { stall_limit_ = limit; }

  // The handshake that follows an accepted STARTTLS. Bytes not yet read are dropped: anyone on the way could
  // have written them. Throws a MailError of kind `tls`, also when the peer settles on a TLS older than 1.2.
  void start_tls();

  // At least one byte and no further than the end of a line; none at the end of the stream.
  std::size_t read_some(std::span<char> into);
  // The next line without its ending; nothing at the end of the stream.
  std::optional<std::string> read_line(std::size_t longest = 1 << 20);
  // Appends exactly this many bytes; false if the stream ends first.
  bool read_onto(std::string& bytes, std::size_t count);
  void write(std::string_view bytes);

 private:
  struct Socket;
  bool receive();
  std::string_view unread() const { return std::string_view(received_).substr(position_); }

  std::string host_;
  std::unique_ptr<Socket> socket_;
  std::string received_;
  std::size_t position_ = 0;
  Deadline deadline_;  // its timer runs only while it is held
  std::optional<Duration> stall_limit_;
  Subscription interruption_;
};

}  // namespace plivet::net
