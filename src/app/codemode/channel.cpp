#include "app/codemode/channel.hpp"

#include "base/json.hpp"
#include "base/text.hpp"

namespace plivet::codemode {
namespace {

// The log lies outside the engine's memory limit, so it has one of its own.
constexpr std::size_t most_log_bytes = 1 << 20;

struct CallAnswer {
  bool ok;
  std::string text;
};
PLIVET_RECORD(CallAnswer, ok, text)

}  // namespace

template <class T>
void Channel::post(std::optional<T>& slot, T value) {
  std::lock_guard lock(mutex_);
  slot = std::move(value);
  changed_.notify_all();
}

std::string Channel::written(const CodeReply& reply) {
  return json::write(CallAnswer{!reply.is_error, reply.text});
}

std::string Channel::call(CodeCall call) {
  post(call_, std::move(call));
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return reply_ || closed_; });
  return std::exchange(reply_, std::nullopt).value_or(stopped_);
}

void Channel::log(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (log_is_full_) return;
  const std::size_t room = most_log_bytes - log_.size();
  log_ += '\n';
  log_ += text::first_bytes(line, room);
  log_is_full_ = line.size() > room || log_.size() >= most_log_bytes;
  if (log_is_full_) log_ += "\n[… journal tronqué]";
}

void Channel::finish(CodeReply result) {
  post(result_, std::move(result));
}

std::optional<CodeCall> Channel::next_call() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return call_ || result_ || closed_; });
  std::optional<CodeCall> call = closed_ ? std::nullopt : std::exchange(call_, std::nullopt);
  if (call) call->name = text::to_valid_utf8(call->name);
  return call;
}

void Channel::reply(const CodeReply& reply) {
  post(reply_, written(reply));
}

void Channel::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

std::optional<CodeReply> Channel::result() {
  std::lock_guard lock(mutex_);
  if (!result_) return std::nullopt;
  return CodeReply{text::to_valid_utf8(result_->text), result_->is_error};
}

bool Channel::while_running(const std::function<void()>& action) {
  std::lock_guard lock(mutex_);
  if (!result_) action();
  return !result_;
}

std::string Channel::journal() {
  std::lock_guard lock(mutex_);
  return log_.empty() ? "" : "\n\nJournal (console.log) :" + text::to_valid_utf8(log_);
}

}  // namespace plivet::codemode
