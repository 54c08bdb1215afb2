#pragma once

#include <fmt/core.h>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

namespace plivet {

// A failure whose text is the sentence that the user reads.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class... Args>
[[noreturn]] void fail(fmt::format_string<Args...> sentence, Args&&... args) {
  throw Error(fmt::format(sentence, std::forward<Args>(args)...));
}

// Writes `line` and its ending to standard error, or drops it if that would wait (base/diagnostics.hpp).
void write_log_line(std::string_view line);

// Writes one diagnostic line, which starts with its tag ("[passage] ..."), to standard error.
template <class... Args>
void log_line(fmt::format_string<Args...> line, Args&&... args) {
  write_log_line(fmt::format(line, std::forward<Args>(args)...));
}

// Runs a step that the caller can do without. Answers its value, or nothing if it failed (for a step without
// a value: whether it succeeded). A failure is logged as "<label> : <error>" unless the label is empty.
template <class Step>
auto best_effort(std::string_view label, Step&& step) {
  using Value = std::invoke_result_t<Step>;
  using Outcome = std::conditional_t<std::is_void_v<Value>, bool, std::optional<Value>>;
  try {
    if constexpr (std::is_void_v<Value>) {
      step();
      return true;
    } else {
      return Outcome(step());
    }
  } catch (const std::exception& error) {
    if (!label.empty()) log_line("{} : {}", label, error.what());
    return Outcome();
  }
}

template <class Step>
auto best_effort(Step&& step) {
  return best_effort("", std::forward<Step>(step));
}

// Runs a step and turns its failure into the sentence "<context> : <error>".
template <class Step>
auto with_context(std::string_view context, Step&& step) {
  try {
    return step();
  } catch (const std::exception& error) {
    fail("{} : {}", context, error.what());
  }
}

// The value, or a failure with this sentence.
template <class T>
T value_or_fail(std::optional<T> value, std::string_view sentence) {
  if (!value) throw Error(std::string(sentence));
  return std::move(*value);
}

}  // namespace plivet
