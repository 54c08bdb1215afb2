#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/deadline.hpp"
#include "base/error.hpp"
#include "base/url.hpp"

namespace plivet {

struct HttpHeader {
  std::string name;
  std::string value;
  bool secret = false;  // never follows a redirect to another origin
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;  // a value holding CR, LF or NUL is refused
  std::string body;

  std::optional<Duration> connect_limit;
  // Gives up with a time-out once nothing has come for this long, headers or body: whole seconds, one at
  // least. A stall that follows fast bytes is seen a few seconds late, as the speed is measured over the last
  // few.
  std::optional<std::chrono::seconds> stall_limit;
  // Of the body kept in the response; a longer one fails.
  std::size_t max_bytes = std::size_t{64} << 20;
  // Asked before each redirect, with the count of addresses visited so far. Refusing makes the redirect
  // itself the response. Ten are followed at most.
  std::function<bool(const Url& next, std::size_t visited)> allow_redirect;
  // Asked with each IP address just before connecting to it. Setting it bypasses any proxy.
  std::function<bool(std::string_view address)> allow_address;
  // Receives the body of a 2xx response piece by piece, in place of HttpResponse::body. It may throw.
  std::function<void(std::string_view bytes, std::optional<uint64_t> total)> on_body;
};

// For `allow_redirect`, where what comes back must not travel in the clear.
inline bool only_to_https(const Url& next, std::size_t /*visited*/) {
  return next.scheme == "https";
}

// For `allow_redirect`, where the request is for its own address alone, as its path or its body holds a
// secret.
inline bool never_elsewhere(const Url& /*next*/, std::size_t /*visited*/) {
  return false;
}

struct HttpResponse {
  int status = 0;
  std::vector<HttpHeader> headers;
  std::string body;  // bytes, not always UTF-8

  bool ok() const { return status >= 200 && status < 300; }
  std::optional<std::string> header(std::string_view name) const;
};

// "404 (introuvable)", in the user's words; just the number for a rare status.
std::string status_text(int status);

// No response came, or none whole. The text never holds the path or a header of the request, since either
// may be secret.
class HttpError : public Error {
 public:
  enum class Kind { timeout, connect, too_large, other };
  HttpError(Kind kind, const std::string& text, int status = 0) : Error(text), kind(kind), status(status) {}
  Kind kind;
  // Of a response whose body could not be had whole, 0 where no status line came.
  int status;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Follows redirects. Any status is a response; the deadline is the time limit of the whole.
  HttpResponse send(HttpRequest request, const Deadline& deadline);

 protected:
  virtual HttpResponse exchange(const HttpRequest& request, const Deadline& deadline) = 0;
};

// Speaks HTTP and HTTPS only, with the system's certificates and proxy settings.
class CurlClient : public HttpClient {
 protected:
  HttpResponse exchange(const HttpRequest& request, const Deadline& deadline) override;
};

}  // namespace plivet
