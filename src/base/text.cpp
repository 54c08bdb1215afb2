#include "base/text.hpp"

#include <simdjson.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plivet::text {
namespace {

constexpr auto npos = std::string_view::npos;

char to_ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

char to_ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

bool is_continuation_byte(char byte) {
  return U8_IS_TRAIL(byte);
}

template <class Test>
std::string_view drop_leading(std::string_view text, Test drop) {
  for (std::size_t end = 0; !text.empty() && drop(next_char(text, end)); end = 0) text.remove_prefix(end);
  return text;
}

template <class Test>
std::string_view drop_trailing(std::string_view text, Test drop) {
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && is_continuation_byte(text[start])) --start;
    std::size_t end = start;
    if (!drop(next_char(text, end)) || end != text.size()) break;
    text = text.substr(0, start);
  }
  return text;
}

// Runs one of ICU's UTF-8 conversions.
template <class Convert>
std::string convert_with_icu(std::string_view text, Convert convert) {
  std::string converted;
  icu::StringByteSink<std::string> sink(&converted, static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  convert(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, status);
  return converted;
}

std::string decompose(std::string_view text) {
  return convert_with_icu(text, [](auto source, auto& sink, auto& status) {
    icu::Normalizer2::getNFDInstance(status)->normalizeUTF8(0, source, sink, nullptr, status);
  });
}

bool is_composed(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
  const bool composed =
      U_SUCCESS(status) &&
      composition->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
  return composed && U_SUCCESS(status);
}

std::optional<Halves> split_at(std::string_view text, std::size_t position, std::size_t width) {
  if (position == npos) return std::nullopt;
  return Halves{text.substr(0, position), text.substr(position + width)};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  return simdjson::validate_utf8(bytes);
}

std::string to_valid_utf8(std::string_view bytes) {
  return is_valid_utf8(bytes) ? std::string(bytes) : from_chars(to_chars(bytes));
}

char32_t next_char(std::string_view text, std::size_t& position) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  UChar32 character = 0;
  U8_NEXT_OR_FFFD(bytes, position, text.size(), character);
  return static_cast<char32_t>(character);
}

void append_char(std::string& text, char32_t character) {
  if (character > 0x10FFFF || U_IS_SURROGATE(character)) character = 0xFFFD;
  char bytes[U8_MAX_LENGTH];
  std::size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, character);
  text.append(bytes, length);
}

std::u32string to_chars(std::string_view text) {
  std::u32string characters;
  for (std::size_t position = 0; position < text.size();) characters += next_char(text, position);
  return characters;
}

std::string from_chars(std::u32string_view characters) {
  std::string text;
  for (char32_t character : characters) append_char(text, character);
  return text;
}

std::size_t char_count(std::string_view text) {
  return text.size() - std::ranges::count_if(text, is_continuation_byte);
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  if (text.size() <= count) return text;
  std::size_t end = 0;
  for (; count > 0 && end < text.size(); --count) next_char(text, end);
  return text.substr(0, end);
}

std::size_t utf16_length(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t position = 0; position < text.size();) length += U16_LENGTH(next_char(text, position));
  return length;
}

std::string_view first_utf16_units(std::string_view text, std::size_t count) {
  // No character takes more units than it takes bytes.
  if (text.size() <= count) return text;
  std::size_t end = 0;
  for (std::size_t next = 0; end < text.size(); end = next) {
    const std::size_t units = U16_LENGTH(next_char(text, next));
    if (units > count) break;
    count -= units;
  }
  return text.substr(0, end);
}

std::string_view first_bytes(std::string_view text, std::size_t count) {
  if (text.size() <= count) return text;
  while (count > 0 && is_continuation_byte(text[count])) --count;
  return text.substr(0, count);
}

std::string ellipsize(std::string_view text, std::size_t count) {
  std::string kept(first_chars(text, count));
  return kept.size() == text.size() ? kept : kept + "…";
}

bool is_space(char32_t character) {
  if (character < 0x80) return is_ascii_space(character);
  return u_isUWhiteSpace(static_cast<UChar32>(character));
}

bool is_alphabetic(char32_t character) {
  return character < 0x80 ? is_ascii_letter(character) : u_isUAlphabetic(static_cast<UChar32>(character));
}

bool is_alphanumeric(char32_t character) {
  if (character < 0x80) return is_ascii_alphanumeric(character);
  return is_alphabetic(character) || (U_GET_GC_MASK(character) & U_GC_N_MASK) != 0;
}

bool is_control(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

bool is_ascii(std::string_view text) {
  unsigned char all_bits = 0;
  for (char byte : text) all_bits |= byte;
  return all_bits < 0x80;
}

bool has_control(std::string_view text) {
  return std::ranges::any_of(to_chars(text), is_control);
}

bool has_line_break_or_nul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != npos;
}

std::string_view trim(std::string_view text) {
  return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text) {
  return drop_leading(text, is_space);
}

std::string_view trim_end(std::string_view text) {
  return drop_trailing(text, is_space);
}

std::string_view trim_chars(std::string_view text, std::u32string_view characters) {
  return trim_end_chars(trim_start_chars(text, characters), characters);
}

std::string_view trim_start_chars(std::string_view text, std::u32string_view characters) {
  return drop_leading(text, [&](char32_t character) { return characters.find(character) != npos; });
}

std::string_view trim_end_chars(std::string_view text, std::u32string_view characters) {
  return drop_trailing(text, [&](char32_t character) { return characters.find(character) != npos; });
}

bool is_blank(std::string_view text) {
  return trim_start(text).empty();
}

std::optional<std::string> non_blank(std::optional<std::string_view> text) {
  if (!text || is_blank(*text)) return std::nullopt;
  return std::string(trim(*text));
}

std::string collapse_spaces(std::string_view text) {
  return join(tokens(text), " ");
}

std::string on_one_line(std::string_view text) {
  std::u32string characters = to_chars(to_valid_utf8(text));
  std::ranges::replace_if(
      characters, [](char32_t c) { return is_control(c) || c == U'\u2028' || c == U'\u2029'; }, U' ');
  return from_chars(characters);
}

std::string lower(std::string_view text) {
  if (is_ascii(text)) return ascii_lower(text);
  return convert_with_icu(text, [](auto source, auto& sink, auto& status) {
    icu::CaseMap::utf8ToLower("", 0, source, sink, nullptr, status);
  });
}

std::string composed(std::string_view text) {
  // Most text is composed already, and is then kept as it is.
  if (is_ascii(text) || is_composed(text)) return std::string(text);
  return convert_with_icu(text, [](auto source, auto& sink, auto& status) {
    icu::Normalizer2::getNFCInstance(status)->normalizeUTF8(0, source, sink, nullptr, status);
  });
}

std::string lower_composed(std::string_view text) {
  return composed(lower(text));
}

std::string upper(std::string_view text) {
  return convert_with_icu(text, [](auto source, auto& sink, auto& status) {
    icu::CaseMap::utf8ToUpper("", 0, source, sink, nullptr, status);
  });
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = to_ascii_lower(c);
  return lowered;
}

std::string ascii_upper(std::string_view text) {
  std::string raised(text);
  for (char& c : raised) c = to_ascii_upper(c);
  return raised;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, to_ascii_lower, to_ascii_lower);
}

bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix) {
  return equals_ignore_ascii_case(text.substr(0, prefix.size()), prefix);
}

std::string fold(std::string_view text) {
  if (is_ascii(text)) return ascii_lower(text);
  std::string decomposed = decompose(lower(text));
  std::string folded;
  for (std::size_t position = 0; position < decomposed.size();) {
    char32_t character = next_char(decomposed, position);
    if (character < 0x80 || (U_GET_GC_MASK(character) & U_GC_MN_MASK) == 0) append_char(folded, character);
  }
  return folded;
}

std::string de(std::string_view name) {
  const std::string first = fold(first_chars(name, 1));
  const bool vowel =
      !first.empty() && std::string_view("aeiouy").find(first.front()) != std::string_view::npos;
  return std::string(vowel ? "d'" : "de ").append(name);
}

bool contains(std::string_view text, std::string_view piece) {
  if (piece.empty()) return true;
  return !text.empty() && memmem(text.data(), text.size(), piece.data(), piece.size()) != nullptr;
}

std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return text.substr(prefix.size());
}

std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return std::nullopt;
  return text.substr(0, text.size() - suffix.size());
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  return join(split(text, from), to);
}

std::string translate(std::string_view text, std::u32string_view from, std::u32string_view to) {
  std::u32string characters = to_chars(text);
  for (char32_t& character : characters) {
    if (std::size_t place = from.find(character); place != from.npos) character = to.at(place);
  }
  return from_chars(characters);
}

std::string defused_tags(std::string_view text) {
  return translate(text, U"<＜﹤", U"‹‹‹");
}

std::optional<Halves> split_first(std::string_view text, std::string_view separator) {
  return split_at(text, text.find(separator), separator.size());
}

std::optional<Halves> split_last(std::string_view text, std::string_view separator) {
  return split_at(text, text.rfind(separator), separator.size());
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  if (separator.empty()) return {text};
  std::vector<std::string_view> pieces;
  while (auto halves = split_first(text, separator)) {
    pieces.push_back(halves->first);
    text = halves->second;
  }
  pieces.push_back(text);
  return pieces;
}

std::vector<std::string_view> tokens(std::string_view text, bool (*is_separator)(char32_t)) {
  std::vector<std::string_view> runs;
  while (!(text = drop_leading(text, is_separator)).empty()) {
    std::string_view rest = drop_leading(text, [&](char32_t character) { return !is_separator(character); });
    runs.push_back(text.substr(0, text.size() - rest.size()));
    text = rest;
  }
  return runs;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> found;
  while (auto halves = split_first(text, "\n")) {
    found.push_back(strip_suffix(halves->first, "\r").value_or(halves->first));
    text = halves->second;
  }
  if (!text.empty()) found.push_back(text);
  return found;
}

std::optional<float> parse_float(std::string_view text) {
  text = strip_prefix(text, "+").value_or(text);
  float number = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || stop != end || std::isnan(number)) return std::nullopt;
  return number;
}

std::string escape_html(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace plivet::text
