#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace plivet::codemode {

struct CodeCall {
  std::string name;
  std::string arguments;  // JSON, unless the program cheats
};

// What a tool answers to a program, or a program to its author.
struct CodeReply {
  std::string text;
  bool is_error = false;
  bool started = true;  // false for a call refused before its tool acted, which has then done nothing
};

// All that a program's thread shares with the thread that serves it. That thread may be left to end by itself
// while the process's static objects are destroyed, the UTF-8 check's among them: so what the program hands
// over is made valid UTF-8, and what it is handed is written as JSON, on the server's side.
class Channel {
 public:
  // For the program. A call waits for its reply, written as JSON ({"ok": …, "text": …}), which is a failure
  // once the channel is closed.
  std::string call(CodeCall call);
  void log(std::string_view line);
  void finish(CodeReply result);
  bool is_closed() const { return closed_; }

  // For the server. Waits for a call, which must get its reply; nothing once the program has finished or the
  // channel is closed.
  std::optional<CodeCall> next_call();
  void reply(const CodeReply& reply);
  void close();
  std::optional<CodeReply> result();
  // Answers whether the program is still running, and if so keeps it from finishing during the action.
  bool while_running(const std::function<void()>& action);
  // The section that follows a result: what was logged so far, if anything.
  std::string journal();

 private:
  template <class T>
  void post(std::optional<T>& slot, T value);
  static std::string written(const CodeReply& reply);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> closed_ = false;
  std::optional<CodeCall> call_;
  std::optional<std::string> reply_;
  // What a call answers once the channel is closed.
  const std::string stopped_ = written({"Plivet a arrêté le programme.", true});
  std::optional<CodeReply> result_;
  std::string log_;  // each line after a line feed
  bool log_is_full_ = false;
};

}  // namespace plivet::codemode
