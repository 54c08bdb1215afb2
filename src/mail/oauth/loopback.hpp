#pragma once

#include "base/deadline.hpp"
#include "base/handle.hpp"
#include "base/url.hpp"

namespace plivet::oauth {

// Where the browser brings the provider's answer: a port of 127.0.0.1 that the system picks.
class LoopbackListener {
 public:
  // Given a request's query, answers the page that ends the wait, or nothing to go on waiting.
  using Handler = std::function<std::optional<std::string>(const FormFields& query)>;

  LoopbackListener();
  uint16_t port() const { return port_; }

  // Takes connections one at a time until the handler gives a page; the others, such as the browser's request
  // for an icon, get 404. Answers false if the deadline expires first.
  bool serve(const Handler& handler, const Deadline& deadline);

 private:
  Descriptor socket_;
  uint16_t port_ = 0;
};

}  // namespace plivet::oauth
