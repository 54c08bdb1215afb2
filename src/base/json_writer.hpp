#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plivet::json {

// Writes compact JSON and places the commas. Only what JSON requires is escaped.
class Writer {
 public:
  void null() { raw("null"); }
  void boolean(bool value) { raw(value ? "true" : "false"); }
  void integer(int64_t value);
  void integer(uint64_t value);
  // The shortest form that reads back the same, always with a fraction or exponent; null if not finite.
  void number(float value);
  void number(double value);
  // Invalid UTF-8 is replaced, so that the output always reads back.
  void string(std::string_view value);
  // A value that is JSON already.
  void raw(std::string_view json);

  void begin_object() { open('{'); }
  void key(std::string_view name);
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // Makes room for this much more. Room that stays unused costs only address space.
  void reserve(std::size_t bytes) { text_.reserve(text_.size() + bytes); }
  std::string take() { return std::move(text_); }

 private:
  void separate();
  void open(char bracket);
  void close(char bracket);

  std::string text_;
  bool after_value_ = false;
};

// The same JSON with each character beyond ASCII written as an escape, which only strings can hold.
std::string ascii_only(std::string json);

}  // namespace plivet::json
