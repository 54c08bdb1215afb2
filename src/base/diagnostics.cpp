#include "base/diagnostics.hpp"

#include <fmt/core.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "base/error.hpp"

namespace plivet {

void DiagnosticSink::write(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (dropped_ > 0) {
    const std::string notice =
        fmt::format("[journal] {} ligne{} perdue{} : la sortie d'erreur était pleine\n", dropped_,
                    dropped_ > 1 ? "s" : "", dropped_ > 1 ? "s" : "");
    if (!put(notice)) {
      ++dropped_;
      return;
    }
    dropped_ = 0;
  }
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line).push_back('\n');
  if (!put(text)) ++dropped_;
}

// Answers whether all of `bytes` went out. Each write is no longer than what the reader is promised room for,
// so that none of them can block.
bool DiagnosticSink::put(std::string_view bytes) {
  std::string ended;
  if (line_cut_) {
    ended = "\n" + std::string(bytes);
    bytes = ended;
  }
  bool started = false;
  while (!bytes.empty()) {
    if (!room_within(dropped_ == 0 ? patience : std::chrono::milliseconds(0))) {
      line_cut_ = line_cut_ || started;
      return false;
    }
    const ssize_t written = ::write(descriptor_, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    if (written < 0) {
      if (errno == EINTR) continue;
      line_cut_ = line_cut_ || started;
      return false;
    }
    started = true;
    line_cut_ = false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool DiagnosticSink::room_within(std::chrono::milliseconds wait) const {
  pollfd watched{descriptor_, POLLOUT, 0};
  int ready = 0;
  do {
    ready = poll(&watched, 1, static_cast<int>(wait.count()));
  } while (ready < 0 && errno == EINTR);
  // A reader that has gone (POLLERR) would raise SIGPIPE.
  return ready > 0 && (watched.revents & POLLOUT) != 0 &&
         (watched.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

DiagnosticSink& DiagnosticSink::standard_error() {
  // Never destroyed, so that a thread still logging while the process exits finds it whole.
  static auto* const sink = new DiagnosticSink(STDERR_FILENO);
  return *sink;
}

void write_log_line(std::string_view line) {
  DiagnosticSink::standard_error().write(line);
}

}  // namespace plivet
