#include "mail/net/etpan_stream.hpp"

#include <libetpan/mailstream.h>

namespace plivet::net {

struct EtpanDriver {
  // No exception may cross libetpan, so it is kept for later.
  template <class Transfer>
  static ssize_t guarded(mailstream_low* low, Transfer transfer) {
    auto& adapter = *static_cast<EtpanStream*>(low->data);
    try {
      return static_cast<ssize_t>(transfer(adapter));
    } catch (...) {
      adapter.failure_ = std::current_exception();
      return -1;
    }
  }

  static ssize_t read(mailstream_low* low, void* bytes, size_t count) {
    return guarded(low, [&](EtpanStream& adapter) {
      if (auto step = std::exchange(adapter.before_read_, nullptr)) step();
      std::size_t received = adapter.source_({static_cast<char*>(bytes), count});
      // libetpan would take the end of the stream for the end of a line.
      if (received == 0) throw StreamError(connection_lost);
      return received;
    });
  }

  static ssize_t write(mailstream_low* low, const void* bytes, size_t count) {
    ssize_t written = guarded(low, [&](EtpanStream& adapter) {
      if (adapter.sink_) adapter.sink_->write({static_cast<const char*>(bytes), count});
      return count;
    });
    static_cast<EtpanStream*>(low->data)->lost_writes_ |= written < 0;
    return written;
  }

  static inline mailstream_low_driver table{
      .mailstream_read = read,
      .mailstream_write = write,
      .mailstream_close = [](mailstream_low*) { return 0; },
      .mailstream_get_fd = [](mailstream_low*) { return -1; },
      .mailstream_free = [](mailstream_low* low) { std::free(low); },
      .mailstream_cancel = [](mailstream_low*) {},
  };
};

mailstream* EtpanStream::open() {
  constexpr std::size_t buffer_size = 16384;
  mailstream_low* low = mailstream_low_new(this, &EtpanDriver::table);
  mailstream* stream = low ? mailstream_new(low, buffer_size) : nullptr;
  if (!stream) {
    std::free(low);
    throw std::bad_alloc();
  }
  return stream;
}

void EtpanStream::rethrow_failure() {
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace plivet::net
