#include "platform/linux/request_input.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/error.hpp"

namespace plivet::platform {
namespace {

constexpr std::array end_signals = {SIGTERM, SIGINT, SIGHUP};

// What the signal handler may touch.
std::atomic<bool> end_asked = false;
std::atomic<int> wake_write_end = -1;

void wake(int pipe_end) {
  constexpr char byte = 0;
  // A full pipe is already awake.
  [[maybe_unused]] const ssize_t written = write(pipe_end, &byte, 1);
}

void heard(int signal) {
  if (end_asked.exchange(true)) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  const int saved = errno;
  wake(wake_write_end);
  errno = saved;
}

// Waits until standard input or `woken` can be read. Answers false if it was `woken`.
bool wait_for_input(int woken) {
  std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {woken, POLLIN, 0}}};
  while (poll(watched.data(), watched.size(), -1) < 0) {
    if (errno != EINTR) return false;
  }
  return watched[1].revents == 0;
}

// Once the end is asked, a client that takes nothing of an answer for this long, or has not taken it all in
// the longer time, is given up.
constexpr std::chrono::seconds stall_limit{5};
constexpr std::chrono::seconds most_after_end{60};

// Writes all of `bytes` to standard output. Answers false if the output fails, or if the client is given up.
bool write_out(std::string_view bytes, int woken) {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> end_heard;
  Clock::time_point last_taken;
  while (!bytes.empty()) {
    if (end_asked && !end_heard) end_heard = last_taken = Clock::now();
    int timeout = -1;
    if (end_heard) {
      const auto left = std::min(last_taken + stall_limit, *end_heard + most_after_end) - Clock::now();
      if (left <= Clock::duration::zero()) return false;
      timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    // Once woken, the pipe stays readable, so it is watched no more.
    std::array<pollfd, 2> watched{{{STDOUT_FILENO, POLLOUT, 0}, {woken, POLLIN, 0}}};
    if (poll(watched.data(), end_heard ? 1 : 2, timeout) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (watched[1].revents != 0 && !end_heard) end_heard = last_taken = Clock::now();
    if (watched[0].revents == 0) continue;
    // Room is promised for that much, so the write cannot block on a client that stops reading.
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    last_taken = Clock::now();
  }
  return true;
}

}  // namespace

StandardInput::Pipe::Pipe() {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) throw Error(std::generic_category().message(errno));
  read_end = ends[0];
  write_end = ends[1];
}

StandardInput::Pipe::~Pipe() {
  close(read_end);
  close(write_end);
}

StandardInput::StandardInput() {
  wake_write_end = wake_.write_end;
  for (int signal : end_signals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = heard;
    handler.sa_flags = SA_RESTART;
    sigemptyset(&handler.sa_mask);
    sigaction(signal, &handler, nullptr);
  }
  watcher_ = std::thread([this] { watch(); });
}

StandardInput::~StandardInput() {
  // From here on a signal ends the process as it would any other, and writes to no pipe that is gone.
  for (int signal : end_signals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == heard)
      std::signal(signal, SIG_DFL);
  }
  closing_ = true;
  wake(wake_.write_end);
  watcher_.join();
  wake_write_end = -1;
}

Subscription StandardInput::on_end_request(std::function<void()> handler) {
  Subscription subscription(std::move(handler));
  std::lock_guard lock(mutex_);
  on_end_ = subscription.trigger();
  return subscription;
}

void StandardInput::watch() {
  // The pipe is left full, so that reading the input also sees that it is woken.
  pollfd woken{wake_.read_end, POLLIN, 0};
  while (poll(&woken, 1, -1) < 0 && errno == EINTR) {
  }
  if (closing_ || !end_asked) return;
  std::shared_ptr<OneShot> on_end;
  {
    std::lock_guard lock(mutex_);
    on_end = on_end_.lock();
  }
  if (on_end) on_end->fire();
}

StandardInput::Lines::int_type StandardInput::Lines::underflow() {
  // A line without end is shown in parts of this size, so that it is not gathered here.
  constexpr std::size_t most_unshown = 1 << 20;
  held_.erase(0, static_cast<std::size_t>(egptr() - eback()));
  std::size_t line_end = held_.find('\n');
  // Only what came in is looked through, so that a long line takes a time in step with its length.
  for (std::size_t looked = held_.size();
       line_end == std::string::npos && held_.size() < most_unshown && read_more(); looked = held_.size())
    line_end = held_.find('\n', looked);
  // Once the end is asked, nothing read ahead is served, not even a whole line.
  if (end_asked) {
    held_.clear();
    setg(held_.data(), held_.data(), held_.data());
    // The reading fails rather than end on the part of a line already shown, which would be taken whole.
    if (std::exchange(within_line_, false)) throw Error("ligne coupée par la fin");
    return traits_type::eof();
  }

  const std::size_t shown = line_end == std::string::npos ? held_.size() : line_end + 1;
  within_line_ = line_end == std::string::npos && shown > 0;
  setg(held_.data(), held_.data(), held_.data() + shown);
  return shown == 0 ? traits_type::eof() : traits_type::to_int_type(held_.front());
}

int StandardInput::Lines::sync() {
  constexpr std::size_t most_kept = 1 << 20;
  held_.erase(0, static_cast<std::size_t>(gptr() - eback()));
  if (held_.capacity() > most_kept) held_.shrink_to_fit();
  // What was read ahead is looked through again at the next read.
  setg(held_.data(), held_.data(), held_.data());
  return 0;
}

bool StandardInput::Lines::read_more() {
  if (end_asked || !wait_for_input(woken_)) return false;
  constexpr std::size_t most = 65536;
  const std::size_t before = held_.size();
  held_.resize(before + most);
  ssize_t count = 0;
  do {
    count = read(STDIN_FILENO, held_.data() + before, most);
  } while (count < 0 && errno == EINTR);
  held_.resize(before + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  return count > 0;
}

StandardInput::Answers::int_type StandardInput::Answers::overflow(int_type byte) {
  if (!traits_type::eq_int_type(byte, traits_type::eof())) held_ += traits_type::to_char_type(byte);
  return traits_type::not_eof(byte);
}

std::streamsize StandardInput::Answers::xsputn(const char* bytes, std::streamsize count) {
  held_.append(bytes, static_cast<std::size_t>(count));
  return count;
}

int StandardInput::Answers::sync() {
  const bool written = write_out(held_, woken_);
  held_.clear();
  return written ? 0 : -1;
}

}  // namespace plivet::platform
