#pragma once

#include <exception>

#include "mail/net/stream.hpp"

struct _mailstream;

namespace plivet::net {

// Lends a Stream to libetpan, whose own TLS verifies nothing. It must outlive the libetpan session using it.
class EtpanStream {
 public:
  explicit EtpanStream(Stream& stream) : stream_(stream) {}
  EtpanStream(const EtpanStream&) = delete;
  EtpanStream& operator=(const EtpanStream&) = delete;

  // A new mailstream, for a libetpan session to own. Closing it leaves the Stream open. It reads no further
  // than the end of a line, so that between two answers the Stream itself may be read, written or upgraded.
  _mailstream* open();

  // libetpan reports only that its stream failed. This throws what the Stream threw, if it did.
  void rethrow_failure();

 private:
  friend struct EtpanDriver;
  Stream& stream_;
  std::exception_ptr failure_;
};

}  // namespace plivet::net
