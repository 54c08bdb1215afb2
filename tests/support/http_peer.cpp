#include "support/http_peer.hpp"

#include <httplib.h>

#include <latch>

#include "base/lists.hpp"
#include "base/tasks.hpp"
#include "base/text.hpp"
#include "support/expect.hpp"

namespace plivet::test {

struct HttpPeer::Server {
  struct Route {
    std::string piece;
    Handler handler;
    std::function<void(httplib::Response&)> stream;  // in place of the handler's answer
  };

  void serve(const httplib::Request& incoming, httplib::Response& outgoing, std::string body) {
    PeerRequest request{.method = incoming.method, .target = incoming.target, .body = std::move(body)};
    for (const auto& [name, value] : incoming.headers) request.headers.push_back({name, value});
    received.lock()->push_back(request);

    std::vector<Route> known = routes.copy();
    Route* route =
        find_first(known, [&](const Route& one) { return text::contains(request.target, one.piece); });
    if (route && route->stream) return route->stream(outgoing);
    HttpResponse response = route ? route->handler(request) : HttpResponse{.status = 404};
    outgoing.status = response.status;
    outgoing.body = response.body;
    for (const HttpHeader& header : response.headers) outgoing.set_header(header.name, header.value);
  }

  Guarded<std::vector<Route>> routes;
  Guarded<std::vector<PeerRequest>> received;
  std::latch closing{1};
  httplib::Server http;
  int port = 0;
  TaskPool listener;
};

namespace {

// The library splits a multipart body; this writes its fields back as "name=content" lines.
std::string body_of(const httplib::Request& request) {
  std::string body = request.body;
  for (const auto& [name, field] : request.files) body += name + '=' + field.content + '\n';
  return body;
}

}  // namespace

HttpPeer::HttpPeer() : server_(std::make_unique<Server>()) {
  auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    server_->serve(request, response, body_of(request));
  };
  // Any path, even one that holds an escaped line break.
  server_->http.Get(R"([\s\S]*)", serve).Post(R"([\s\S]*)", serve);
  server_->http.set_keep_alive_max_count(1);
  server_->port = server_->http.bind_to_any_port("127.0.0.1");
  server_->listener.spawn([this] { server_->http.listen_after_bind(); });
  wait_until([&] { return server_->http.is_running(); });
}

HttpPeer::~HttpPeer() {
  server_->closing.count_down();
  server_->http.stop();
  server_->listener.wait_idle();
}

std::string HttpPeer::url() const {
  return fmt::format("http://127.0.0.1:{}", server_->port);
}

void HttpPeer::on(std::string piece, Handler handler) {
  auto routes = server_->routes.lock();
  routes->insert(routes->begin(), {std::move(piece), std::move(handler)});
}

void HttpPeer::on(std::string piece, HttpResponse response) {
  on(std::move(piece), [response = std::move(response)](const PeerRequest&) { return response; });
}

void HttpPeer::hang_on(std::string piece) {
  on(std::move(piece), [this](const PeerRequest&) {
    server_->closing.wait();
    return HttpResponse{.status = 503};
  });
}

void HttpPeer::stream_on(std::string piece, std::string bytes, bool endless) {
  auto stream = [this, bytes = std::move(bytes), endless](httplib::Response& response) {
    response.set_chunked_content_provider(
        "application/octet-stream",
        [this, bytes, endless, sent = false](std::size_t, httplib::DataSink& sink) mutable {
          if (std::exchange(sent, true) && !endless) {
            server_->closing.wait();
            return false;
          }
          return sink.write(bytes.data(), bytes.size());
        });
  };
  auto routes = server_->routes.lock();
  routes->insert(routes->begin(), {std::move(piece), nullptr, std::move(stream)});
}

void HttpPeer::cut_on(std::string piece, HttpResponse response) {
  auto stream = [response = std::move(response)](httplib::Response& outgoing) {
    outgoing.status = response.status;
    for (const HttpHeader& header : response.headers) outgoing.set_header(header.name, header.value);
    outgoing.set_content_provider(
        response.body.size() + 1, "application/json",
        [body = response.body, sent = false](std::size_t, std::size_t, httplib::DataSink& sink) mutable {
          return !std::exchange(sent, true) && sink.write(body.data(), body.size());
        });
  };
  auto routes = server_->routes.lock();
  routes->insert(routes->begin(), {std::move(piece), nullptr, std::move(stream)});
}

std::vector<PeerRequest> HttpPeer::requests(std::string_view piece) const {
  return filtered(server_->received.copy(),
                  [&](const PeerRequest& request) { return text::contains(request.target, piece); });
}

}  // namespace plivet::test
