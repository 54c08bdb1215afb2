#include "mail/folders/names.hpp"

#include <cstdint>

#include "base/text.hpp"

namespace plivet::folders {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::optional<std::string> from_utf16(std::u16string_view units) {
  std::string decoded;
  for (std::size_t index = 0; index < units.size(); ++index) {
    char32_t character = units[index];
    if (is_low_surrogate(character)) return std::nullopt;
    if (is_high_surrogate(character)) {
      if (++index == units.size() || !is_low_surrogate(units[index])) return std::nullopt;
      character = 0x10000 + ((character - 0xD800) << 10) + (units[index] - 0xDC00);
    }
    text::append_char(decoded, character);
  }
  return decoded;
}

void append_utf16(std::u16string& units, char32_t character) {
  if (character < 0x10000) return units.push_back(static_cast<char16_t>(character));
  units.push_back(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)));
  units.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
}

// What stands between "&" and "-". Bits that make no whole unit are dropped.
std::optional<std::string> decode_segment(std::string_view segment) {
  if (segment.empty()) return "&";
  std::u16string units;
  uint32_t bits = 0;
  int pending = 0;
  for (char letter : segment) {
    std::size_t value = alphabet.find(letter);
    if (value == std::string_view::npos) return std::nullopt;
    bits = bits << 6 | static_cast<uint32_t>(value);
    pending += 6;
    if (pending >= 16) {
      pending -= 16;
      units.push_back(static_cast<char16_t>(bits >> pending));
    }
  }
  return from_utf16(units);
}

std::string encode_segment(std::u16string_view units) {
  if (units.empty()) return "";
  std::string segment = "&";
  uint32_t bits = 0;
  int pending = 0;
  for (char16_t unit : units) {
    bits = bits << 16 | unit;
    for (pending += 16; pending >= 6; pending -= 6) segment += alphabet[bits >> (pending - 6) & 63];
  }
  if (pending > 0) segment += alphabet[bits << (6 - pending) & 63];
  return segment + '-';
}

}  // namespace

std::string decode_mailbox_name(std::string_view wire) {
  std::string name;
  while (auto opening = text::split_first(wire, "&")) {
    auto closing = text::split_first(opening->second, "-");
    if (!closing) break;
    name += opening->first;
    name += decode_segment(closing->first).value_or('&' + std::string(closing->first) + '-');
    wire = closing->second;
  }
  return name.append(wire);
}

std::string encode_mailbox_name(std::string_view name) {
  std::string wire;
  std::u16string run;
  for (char32_t character : text::to_chars(name)) {
    if (character < 0x20 || character > 0x7E) {
      append_utf16(run, character);
      continue;
    }
    wire += encode_segment(std::exchange(run, {}));
    wire += static_cast<char>(character);
    if (character == '&') wire += '-';
  }
  return wire + encode_segment(run);
}

}  // namespace plivet::folders
