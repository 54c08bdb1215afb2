#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Operations on UTF-8 text. A "character" is a code point; white space and case are Unicode's unless a name
// says ASCII. A function that answers views answers pieces of its argument, which must outlive them.
namespace plivet::text {

bool is_valid_utf8(std::string_view bytes);
// Replaces each invalid sequence with U+FFFD: the way in for bytes from outside.
std::string to_valid_utf8(std::string_view bytes);

// Reads the character at `position` and moves past it.
char32_t next_char(std::string_view text, std::size_t& position);
void append_char(std::string& text, char32_t character);
std::u32string to_chars(std::string_view text);
std::string from_chars(std::u32string_view characters);

std::size_t char_count(std::string_view text);
std::string_view first_chars(std::string_view text, std::size_t count);
// Lengths as the platforms and services that store text in UTF-16 count them: a character beyond U+FFFF
// takes two units.
std::size_t utf16_length(std::string_view text);
// At most `count` units, never ending inside a character.
std::string_view first_utf16_units(std::string_view text, std::size_t count);
// At most `count` bytes, never ending inside a character.
std::string_view first_bytes(std::string_view text, std::size_t count);
// The text itself if it has at most `count` characters, else that many and "…".
std::string ellipsize(std::string_view text, std::size_t count);

// Space, tab and the line breaks, which a loop over ASCII can test without a call.
constexpr bool is_ascii_space(char32_t character) {
  return character == ' ' || (character >= '\t' && character <= '\r');
}
bool is_space(char32_t character);
bool is_alphabetic(char32_t character);
bool is_alphanumeric(char32_t character);
bool is_control(char32_t character);

constexpr bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_ascii_alphanumeric(char32_t c) {
  return is_ascii_digit(c) || is_ascii_letter(c);
}
bool is_ascii(std::string_view text);
bool has_control(std::string_view text);
// CR, LF or NUL: what would end a line of a protocol or a header.
bool has_line_break_or_nul(std::string_view text);

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
// Removes these characters from both ends.
std::string_view trim_chars(std::string_view text, std::u32string_view characters);
std::string_view trim_start_chars(std::string_view text, std::u32string_view characters);
std::string_view trim_end_chars(std::string_view text, std::u32string_view characters);
bool is_blank(std::string_view text);
// The trimmed text, or nothing when it is absent or blank.
std::optional<std::string> non_blank(std::optional<std::string_view> text);
// The words of the text, joined by single spaces.
std::string collapse_spaces(std::string_view text);
// The text with a space for each control character and each line or paragraph separator, so that what came
// from outside stays on the line it is written on, its other spaces as they were.
std::string on_one_line(std::string_view text);

std::string lower(std::string_view text);
// Every accented letter in the one form: some systems send « é » as « e » followed by its accent, which reads
// the same and must compare equal.
std::string composed(std::string_view text);
// Lower case, composed.
std::string lower_composed(std::string_view text);
std::string upper(std::string_view text);
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix);
// Lower case with the marks taken off every letter, for searches blind to case and accents.
std::string fold(std::string_view text);
// "de Jean", "d'Inès": French drops the e of "de" before a vowel.
std::string de(std::string_view name);

bool contains(std::string_view text, std::string_view piece);
template <class Pieces = std::initializer_list<std::string_view>>
bool contains_any(std::string_view text, const Pieces& pieces) {
  for (std::string_view piece : pieces) {
    if (contains(text, piece)) return true;
  }
  return false;
}
std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix);
std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);
// Replaces each character of `from` with the one at the same place in `to`.
std::string translate(std::string_view text, std::u32string_view from, std::u32string_view to);
// Every "<" turned into a look-alike, so that nothing in the text can open or close a tag around it.
std::string defused_tags(std::string_view text);

using Halves = std::pair<std::string_view, std::string_view>;
std::optional<Halves> split_first(std::string_view text, std::string_view separator);
std::optional<Halves> split_last(std::string_view text, std::string_view separator);
// Keeps empty pieces.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);
// The non-empty runs between the characters that pass the test; by default, the words.
std::vector<std::string_view> tokens(std::string_view text, bool (*is_separator)(char32_t) = is_space);
// Lines end at LF or CRLF; a final line break adds no empty line.
std::vector<std::string_view> lines(std::string_view text);

template <class Pieces>
std::string join(const Pieces& pieces, std::string_view separator) {
  std::string joined;
  bool first = true;
  for (const auto& piece : pieces) {
    if (!std::exchange(first, false)) joined += separator;
    joined += piece;
  }
  return joined;
}

// The whole text as a number that fits the type, or nothing.
template <class Integer>
std::optional<Integer> parse_integer(std::string_view text, int base = 10) {
  Integer number{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number, base);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

// The whole text as a decimal number, or nothing. Never NaN.
std::optional<float> parse_float(std::string_view text);

// Escapes &, <, > and the double quote.
std::string escape_html(std::string_view text);

}  // namespace plivet::text
