#include "app/codemode/channel.hpp"

#include "base/text.hpp"

namespace plivet::codemode {
namespace {

// The log lies outside the engine's memory limit, so it has one of its own.
constexpr std::size_t most_log_bytes = 1 << 20;

}  // namespace

template <class T>
void Channel::post(std::optional<T>& slot, T value) {
  std::lock_guard lock(mutex_);
  slot = std::move(value);
  changed_.notify_all();
}

CodeReply Channel::call(CodeCall call) {
  post(call_, std::move(call));
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return reply_ || closed_; });
  return std::exchange(reply_, std::nullopt).value_or(CodeReply{"Plivet a arrêté le programme.", true});
}

void Channel::log(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (log_is_full_) return;
  const std::size_t room = most_log_bytes - log_.size();
  log_ += '\n';
  log_ += text::to_valid_utf8(text::first_bytes(line, room));
  log_is_full_ = line.size() > room || log_.size() >= most_log_bytes;
  if (log_is_full_) log_ += "\n[… journal tronqué]";
}

void Channel::finish(CodeReply result) {
  post(result_, std::move(result));
}

std::optional<CodeCall> Channel::next_call() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return call_ || result_ || closed_; });
  return closed_ ? std::nullopt : std::exchange(call_, std::nullopt);
}

void Channel::reply(CodeReply reply) {
  post(reply_, std::move(reply));
}

void Channel::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

std::optional<CodeReply> Channel::result() {
  std::lock_guard lock(mutex_);
  return result_;
}

bool Channel::while_running(const std::function<void()>& action) {
  std::lock_guard lock(mutex_);
  if (!result_) action();
  return !result_;
}

std::string Channel::journal() {
  std::lock_guard lock(mutex_);
  return log_.empty() ? "" : "\n\nJournal (console.log) :" + log_;
}

}  // namespace plivet::codemode
