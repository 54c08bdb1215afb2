#include "mail/net/stream.hpp"

#include <gio/gio.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include "base/handle.hpp"
#include "base/memory.hpp"
#include "base/text.hpp"
#include "mail/net/stall_watch.hpp"
#include "mail/providers/hosts.hpp"

namespace plivet::net {
namespace {

constexpr std::size_t largest_tls_record = 16384;

template <class T>
using Object = Handle<T, g_object_unref>;

// Receives the error of one GIO call.
class Failure {
 public:
  Failure() = default;
  Failure(const Failure&) = delete;
  Failure& operator=(const Failure&) = delete;
  ~Failure() { g_clear_error(&error_); }

  GError** slot() { return &error_; }

  // The system's words, unless it was the deadline that ended the call.
  std::string reason(GCancellable* interrupted) const {
    if (g_cancellable_is_cancelled(interrupted)) throw MailError(MailError::Kind::timeout);
    return text::to_valid_utf8(error_ ? error_->message : "");
  }

 private:
  GError* error_ = nullptr;
};

Object<GSocketConnectable> address_of(std::string_view host, uint16_t port) {
  std::string bare(text::trim_chars(host, U"[]"));
  return Object<GSocketConnectable>(g_network_address_new(bare.c_str(), port));
}

bool is_local(GSocketConnection* connection) {
  Object<GSocketAddress> peer(g_socket_connection_get_remote_address(connection, nullptr));
  return peer &&
         g_inet_address_get_is_loopback(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(peer.get())));
}

gboolean accept_any_certificate(GTlsConnection*, GTlsCertificate*, GTlsCertificateFlags, gpointer) {
  return TRUE;
}

}  // namespace

struct Stream::Socket {
  GIOStream* top() const { return tls ? tls.get() : G_IO_STREAM(tcp.get()); }

  Object<GCancellable> interrupted;
  Object<GSocketConnection> tcp;
  Object<GIOStream> tls;

  // Closing the socket first keeps the TLS farewell from blocking on a server that reads no more.
  ~Socket() {
    if (tcp) g_socket_close(g_socket_connection_get_socket(tcp.get()), nullptr);
  }
};

Stream::Stream(const ServerConfig& server, const Deadline& deadline)
    : host_(server.host), socket_(std::make_unique<Socket>()), deadline_(deadline) {
  set_deadline(deadline);
  if (text::has_control(host_)) throw MailError::unreachable(host_, server.port, "nom de serveur invalide");

  Object<GSocketClient> client(g_socket_client_new());
  g_socket_client_set_enable_proxy(client.get(), FALSE);
  Failure failure;
  GCancellable* interrupted = socket_->interrupted.get();
  socket_->tcp.reset(g_socket_client_connect(client.get(), address_of(host_, server.port).get(), interrupted,
                                             failure.slot()));
  if (!socket_->tcp) throw MailError::unreachable(host_, server.port, failure.reason(interrupted));

  GSocket* socket = g_socket_connection_get_socket(socket_->tcp.get());
  g_socket_set_keepalive(socket, TRUE);
  g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
  if (server.security == Security::tls) start_tls();
}

Stream::~Stream() = default;

void Stream::set_deadline(const Deadline& deadline) {
  interruption_ = {};
  deadline_ = deadline;
  socket_->interrupted.reset(g_cancellable_new());
  interruption_ =
      deadline.on_expiry([interrupted = socket_->interrupted.get()] { g_cancellable_cancel(interrupted); });
}

void Stream::start_tls() {
  position_ = received_.size();
  Failure failure;
  GCancellable* interrupted = socket_->interrupted.get();
  socket_->tls.reset(g_tls_client_connection_new(socket_->top(), address_of(host_, 0).get(), failure.slot()));
  if (!socket_->tls) throw MailError(MailError::Kind::tls, failure.reason(interrupted));

  GTlsConnection* tls = G_TLS_CONNECTION(socket_->tls.get());
  // Both mail protocols mark the end of every answer, so a cut is seen without TLS's own farewell.
  g_tls_connection_set_require_close_notify(tls, FALSE);
  // Proton Mail Bridge signs its own certificate. A name alone does not prove that the peer is local.
  if (autoconfig::is_loopback_host(host_) && is_local(socket_->tcp.get())) {
    g_tls_connection_set_database(tls, nullptr);
    g_signal_connect(tls, "accept-certificate", G_CALLBACK(accept_any_certificate), nullptr);
  }
  if (!g_tls_connection_handshake(tls, interrupted, failure.slot())) {
    throw MailError(MailError::Kind::tls, failure.reason(interrupted));
  }
  // Passwords and mail cross no TLS older than 1.2, which is known to be weak. A TLS library that does not
  // tell the version is no reason to stop.
  GTlsProtocolVersion version = g_tls_connection_get_protocol_version(tls);
  if (version != G_TLS_PROTOCOL_VERSION_UNKNOWN && version < G_TLS_PROTOCOL_VERSION_TLS_1_2) {
    throw MailError(MailError::Kind::tls, "the server offers no TLS 1.2 or later");
  }
  // The TLS library reads the system's whole trust store to check a server, and keeps it: what it freed while
  // reading, a few MiB, the allocator would keep for good in the arena of each thread that connected.
  give_back_freed_memory();
}

// Adds to the unread bytes; false at the end of the stream.
bool Stream::receive() {
  Failure failure;
  char piece[largest_tls_record];
  StallWatch call(socket_->interrupted.get(), deadline_, stall_limit_);
  // Without the first test, a peer that never stops sending could outlast the deadline.
  gssize count = call.interrupted() ? -1
                                    : g_input_stream_read(g_io_stream_get_input_stream(socket_->top()), piece,
                                                          sizeof piece, call.cancellable(), failure.slot());
  if (count < 0) throw StreamError(failure.reason(call.connection_after_failure()));
  received_.erase(0, std::exchange(position_, 0));
  received_.append(piece, static_cast<std::size_t>(count));
  return count > 0;
}

std::size_t Stream::read_some(std::span<char> into) {
  if (unread().empty() && !receive()) return 0;
  std::string_view piece = unread().substr(0, into.size());
  if (std::size_t end = piece.find('\n'); end != std::string_view::npos) piece = piece.substr(0, end + 1);
  position_ += piece.size();
  return piece.copy(into.data(), piece.size());
}

std::optional<std::string> Stream::read_line(std::size_t longest) {
  std::size_t end, searched = 0;
  while ((end = unread().find('\n', searched)) == std::string_view::npos) {
    searched = unread().size();
    if (searched > longest) throw StreamError(answer_too_long);
    if (!receive()) return std::nullopt;
  }
  std::string line(unread().substr(0, end));
  position_ += end + 1;
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

bool Stream::read_onto(std::string& bytes, std::size_t count) {
  while (count > 0) {
    if (unread().empty() && !receive()) return false;
    const std::string_view piece = unread().substr(0, count);
    bytes += piece;
    position_ += piece.size();
    count -= piece.size();
  }
  return true;
}

void Stream::write(std::string_view bytes) {
  Failure failure;
  // In pieces, so that a server that stops reading is told from one that reads slowly.
  for (std::size_t start = 0; start < bytes.size(); start += largest_tls_record) {
    const std::string_view piece = bytes.substr(start, largest_tls_record);
    StallWatch call(socket_->interrupted.get(), deadline_, stall_limit_);
    if (call.interrupted() ||
        !g_output_stream_write_all(g_io_stream_get_output_stream(socket_->top()), piece.data(), piece.size(),
                                   nullptr, call.cancellable(), failure.slot())) {
      throw StreamError(failure.reason(call.connection_after_failure()));
    }
  }
}

}  // namespace plivet::net
