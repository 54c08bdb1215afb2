#pragma once

#include "base/http.hpp"
#include "base/text.hpp"

namespace plivet::test {

// Sends each request for https://HOST/PATH to BASE/HOST/PATH, where a stand-in plays the outside services.
class ReroutedClient final : public CurlClient {
 public:
  explicit ReroutedClient(std::string base) : base_(std::move(base)) {}

  // Gives up on a stalled stand-in this soon, in the requests that give up on a stalled server at all.
  void shorten_stalls_to(std::chrono::seconds limit) { shortest_stall_ = limit; }

 protected:
  HttpResponse exchange(const HttpRequest& request, const Deadline& deadline) override {
    auto host_and_path = text::strip_prefix(request.url, "https://");
    if (!host_and_path) return CurlClient::exchange(request, deadline);

    HttpRequest rerouted = request;
    rerouted.url = fmt::format("{}/{}", text::trim_chars(base_, U"/"), *host_and_path);
    // The stand-in listens on loopback, but plays a public host.
    rerouted.allow_address = nullptr;
    if (shortest_stall_ && rerouted.stall_limit) {
      rerouted.stall_limit = std::min(*rerouted.stall_limit, *shortest_stall_);
    }
    return CurlClient::exchange(rerouted, deadline);
  }

 private:
  std::string base_;
  std::optional<std::chrono::seconds> shortest_stall_;
};

}  // namespace plivet::test
