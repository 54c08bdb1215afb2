#pragma once

#include <memory>

#include "base/http.hpp"

namespace plivet::test {

struct PeerRequest {
  std::string method;
  std::string target;  // "/HOST/PATH?QUERY" for a request that was rerouted
  std::vector<HttpHeader> headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const {
    return HttpResponse{.headers = headers}.header(name);
  }
};

// A scripted HTTP server on loopback. What no route matches gets 404.
class HttpPeer {
 public:
  using Handler = std::function<HttpResponse(const PeerRequest&)>;

  HttpPeer();
  ~HttpPeer();

  // "http://127.0.0.1:PORT"
  std::string url() const;

  // Answers the requests whose target holds this text; the latest route wins. Handlers run on the server's
  // threads, side by side.
  void on(std::string piece, Handler handler);
  void on(std::string piece, HttpResponse response);
  // Never answers those requests.
  void hang_on(std::string piece);
  // Answers those requests with 200 and a body that never ends: these bytes, then the same again and again if
  // `endless`, else nothing more.
  void stream_on(std::string piece, std::string bytes, bool endless);
  // Answers those requests with this status, these headers and this body, then drops the connection as if
  // more of the body were to come.
  void cut_on(std::string piece, HttpResponse response);

  // The requests so far whose target holds this text.
  std::vector<PeerRequest> requests(std::string_view piece = "") const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

}  // namespace plivet::test
