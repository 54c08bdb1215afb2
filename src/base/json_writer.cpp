#include "base/json_writer.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstring>

#include "base/text.hpp"

namespace plivet::json {
namespace {

bool needs_escape(unsigned char byte) {
  return byte < 0x20 || byte == '"' || byte == '\\';
}

// Tests eight bytes at once: mail bodies are most of what is ever written.
bool any_needs_escape(const char* bytes) {
  constexpr uint64_t ones = 0x0101010101010101;
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  auto any_below = [](uint64_t value, uint64_t limit) {
    return (value - ones * limit) & ~value & ones * 0x80;
  };
  return any_below(word, 0x20) | any_below(word ^ ones * '"', 1) | any_below(word ^ ones * '\\', 1);
}

std::size_t plain_prefix_length(std::string_view text) {
  std::size_t length = 0;
  while (length + 8 <= text.size() && !any_needs_escape(text.data() + length)) length += 8;
  while (length < text.size() && !needs_escape(text[length])) ++length;
  return length;
}

void append_escape(std::string& out, char byte) {
  out += '\\';
  switch (byte) {
    case '"':
    case '\\':
      out += byte;
      break;
    case '\n':
      out += 'n';
      break;
    case '\r':
      out += 'r';
      break;
    case '\t':
      out += 't';
      break;
    case '\b':
      out += 'b';
      break;
    case '\f':
      out += 'f';
      break;
    default:
      out += fmt::format("u{:04x}", static_cast<int>(byte));
  }
}

// Where the next byte beyond ASCII stands, from `position` on, eight bytes at a time.
std::size_t end_of_ascii(std::string_view text, std::size_t position) {
  constexpr uint64_t high_bits = 0x8080808080808080;
  for (uint64_t word = 0; position + sizeof word <= text.size(); position += sizeof word) {
    std::memcpy(&word, text.data() + position, sizeof word);
    if (word & high_bits) break;
  }
  while (position < text.size() && static_cast<unsigned char>(text[position]) < 0x80) ++position;
  return position;
}

template <class Float>
std::string shortest_form(Float value) {
  if (!std::isfinite(value)) return "null";
  std::string digits = fmt::format("{}", value);
  return digits.find_first_of(".e") == std::string::npos ? digits + ".0" : digits;
}

}  // namespace

void Writer::integer(int64_t value) {
  raw(fmt::format_int(value).c_str());
}

void Writer::integer(uint64_t value) {
  raw(fmt::format_int(value).c_str());
}

void Writer::number(float value) {
  raw(shortest_form(value));
}

void Writer::number(double value) {
  raw(shortest_form(value));
}

void Writer::string(std::string_view value) {
  if (!text::is_valid_utf8(value)) return string(text::to_valid_utf8(value));
  open('"');
  while (true) {
    std::size_t plain = plain_prefix_length(value);
    text_ += value.substr(0, plain);
    if (plain == value.size()) break;
    append_escape(text_, value[plain]);
    value.remove_prefix(plain + 1);
  }
  close('"');
}

void Writer::raw(std::string_view json) {
  separate();
  text_ += json;
  after_value_ = true;
}

void Writer::key(std::string_view name) {
  string(name);
  text_ += ':';
  after_value_ = false;
}

void Writer::separate() {
  if (after_value_) text_ += ',';
}

void Writer::open(char bracket) {
  separate();
  text_ += bracket;
  after_value_ = false;
}

void Writer::close(char bracket) {
  text_ += bracket;
  after_value_ = true;
}

std::string ascii_only(std::string json) {
  std::size_t position = end_of_ascii(json, 0);
  if (position == json.size()) return json;

  std::string escaped;
  escaped.reserve(json.size() + json.size() / 8);
  escaped.append(json, 0, position);
  auto append_unit = [&](char32_t unit) {
    fmt::format_to(std::back_inserter(escaped), "\\u{:04x}", uint32_t{unit});
  };
  while (position < json.size()) {
    const char32_t character = text::next_char(json, position);
    if (character > 0xFFFF) append_unit(0xD7C0 + (character >> 10));
    append_unit(character > 0xFFFF ? 0xDC00 + (character & 0x3FF) : character);

    const std::size_t start = position;
    position = end_of_ascii(json, position);
    escaped.append(json, start, position - start);
  }
  return escaped;
}

}  // namespace plivet::json
