#pragma once

#include <exception>
#include <functional>

#include "mail/net/stream.hpp"

struct _mailstream;

namespace plivet::net {

// Lends a Stream to libetpan, whose own TLS verifies nothing. It must outlive the libetpan session using it.
class EtpanStream {
 public:
  // Fills some of the room and answers how much; 0 at the end.
  using Source = std::function<std::size_t(std::span<char>)>;

  // Reads through the source and writes to the Stream. A source that reads no further than the end of a line
  // leaves the Stream, between two answers, free to be read, written or upgraded.
  EtpanStream(Source source, Stream& sink) : source_(std::move(source)), sink_(&sink) {}
  // For parsing only: what libetpan writes goes nowhere.
  explicit EtpanStream(Source source) : source_(std::move(source)) {}
  EtpanStream(const EtpanStream&) = delete;
  EtpanStream& operator=(const EtpanStream&) = delete;

  // A new mailstream, for a libetpan session to own. Closing it leaves the Stream open.
  _mailstream* open();

  // libetpan reports only that its stream failed. This throws what the Stream threw, if it did.
  void rethrow_failure();
  // Whether every byte that libetpan wrote reached the Stream.
  bool wrote_all() const { return !lost_writes_; }
  // Runs once, as libetpan next reads: it has then written all it had to say, and waits for the answer.
  void before_next_read(std::function<void()> step) { before_read_ = std::move(step); }

 private:
  friend struct EtpanDriver;
  Source source_;
  Stream* sink_ = nullptr;
  std::exception_ptr failure_;
  bool lost_writes_ = false;
  std::function<void()> before_read_;
};

}  // namespace plivet::net
