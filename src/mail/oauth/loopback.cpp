#include "mail/oauth/loopback.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::oauth {
namespace {

// Browsers open spare connections on which they never speak.
constexpr Duration silence_limit = 5s;
constexpr std::size_t request_bytes = 8192;

std::optional<std::string> read_request(Descriptor& connection, const Deadline& deadline) {
  if (!await_input({&connection}, deadline.within(silence_limit))) return std::nullopt;
  std::string request(request_bytes, '\0');
  ssize_t count = recv(connection.get(), request.data(), request.size(), MSG_DONTWAIT);
  if (count < 0) return std::nullopt;
  request.resize(static_cast<std::size_t>(count));
  return text::to_valid_utf8(request);
}

FormFields query_of(std::string_view request) {
  auto words = text::tokens(request.substr(0, request.find('\n')));
  auto target = words.size() > 1 ? text::split_first(words[1], "?") : std::nullopt;
  if (!target) return {};
  auto pairs = filtered(text::split(target->second, "&"),
                        [](std::string_view pair) { return text::contains(pair, "="); });
  return form_decode(text::join(pairs, "&"));
}

// A browser that has gone away changes nothing to the sign-in.
void respond(const Descriptor& connection, std::string_view response) {
  send(connection.get(), response.data(), response.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  shutdown(connection.get(), SHUT_WR);
}

}  // namespace

LoopbackListener::LoopbackListener()
    : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  socklen_t size = sizeof address;
  if (!socket_ || bind(socket_.get(), generic, size) != 0 || listen(socket_.get(), SOMAXCONN) != 0 ||
      getsockname(socket_.get(), generic, &size) != 0) {
    fail_with_errno();
  }
  port_ = ntohs(address.sin_port);
}

bool LoopbackListener::serve(const Handler& handler, const Deadline& deadline) {
  while (await_input({&socket_}, deadline)) {
    Descriptor connection(accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection && (errno == EAGAIN || errno == ECONNABORTED)) continue;
    if (!connection) fail_with_errno();

    std::optional<std::string> request = read_request(connection, deadline);
    if (!request) continue;
    if (std::optional<std::string> page = handler(query_of(*request))) {
      respond(connection, fmt::format("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                      "Content-Length: {}\r\nConnection: close\r\n\r\n{}",
                                      page->size(), *page));
      return true;
    }
    respond(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  }
  return false;
}

}  // namespace plivet::oauth
