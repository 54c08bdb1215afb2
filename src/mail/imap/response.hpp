#pragma once

#include "mail/net/stream.hpp"

namespace plivet::imap {

// One response of the server, read whole.
struct Response {
  // Of an untagged one: whether it starts with these words, after its number if it has one.
  bool is(std::string_view words) const;
  // libetpan recurses into every list, and would overflow the stack on a response made for that.
  bool is_safe_to_parse() const;

  std::string outline;  // its lines without the literals, in which mail travels and could pose as the server
  std::string bytes;    // all of it
};

// Nothing at the end of the stream. Throws a StreamError rather than read more than `room` bytes.
std::optional<Response> read_response(net::Stream& stream, std::size_t room);

}  // namespace plivet::imap
