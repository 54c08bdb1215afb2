#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string_view>

namespace plivet {

// Where diagnostic lines go. A reader that stops reading, such as an agent that pipes standard error and
// never drains it, must not hold the thread that logs: a line finds room at once or is dropped, and the lines
// dropped are counted and said once there is room again. While nothing was dropped, a line waits a moment for
// room, so that a reader that keeps up loses nothing.
class DiagnosticSink {
 public:
  explicit DiagnosticSink(int descriptor) : descriptor_(descriptor) {}
  DiagnosticSink(const DiagnosticSink&) = delete;
  DiagnosticSink& operator=(const DiagnosticSink&) = delete;

  // `line` without its ending.
  void write(std::string_view line);

  // Standard error.
  static DiagnosticSink& standard_error();

 private:
  bool put(std::string_view bytes);
  bool room_within(std::chrono::milliseconds wait) const;

  static constexpr std::chrono::milliseconds patience{100};

  const int descriptor_;
  std::mutex mutex_;
  std::size_t dropped_ = 0;
  // A line was cut by want of room: what follows starts on a line of its own.
  bool line_cut_ = false;
};

}  // namespace plivet
