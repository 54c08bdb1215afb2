#include "mail/html/plain_text.hpp"

#include <algorithm>
#include <cstdint>

#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/html/fragment.hpp"

namespace plivet::html {

namespace {

// Sorted.
constexpr std::string_view block_elements[] = {"blockquote", "center", "div", "h1", "h2", "h3",
                                               "h4",         "h5",     "h6",  "li", "ol", "p",
                                               "table",      "tbody",  "td",  "th", "tr", "ul"};

struct Entity {
  std::string_view reference;
  std::string_view character;
};
constexpr Entity common_entities[] = {{"&nbsp;", "\u00A0"}, {"&amp;", "&"},      {"&quot;", "\""},
                                      {"&lt;", "<"},        {"&gt;", ">"},       {"&#39;", "'"},
                                      {"&eacute;", "é"},    {"&egrave;", "è"},   {"&agrave;", "à"},
                                      {"&rsquo;", "’"},     {"&zwnj;", "\u200C"}};

// The parser reads a number into an int, which a longer one overflows into an arbitrary character, or into
// its end of input, which then decodes to what the text after the reference makes of it. Every number beyond
// Unicode stands for U+FFFD, so the parser is given the first of them instead.
std::string without_overflow(std::string_view reference) {
  if (!reference.starts_with("&#")) return std::string(reference);
  const bool hexadecimal = reference.size() > 2 && (reference[2] == 'x' || reference[2] == 'X');
  const std::size_t start = hexadecimal ? 3 : 2;
  const std::size_t end =
      std::min(reference.find_first_not_of(hexadecimal ? "0123456789abcdefABCDEF" : "0123456789", start),
               reference.size());
  const std::string_view digits = reference.substr(start, end - start);
  constexpr uint32_t last_character = 0x10FFFF;
  const uint32_t number = text::parse_integer<uint32_t>(digits, hexadecimal ? 16 : 10).value_or(UINT32_MAX);
  if (digits.empty() || number <= last_character) return std::string(reference);
  return std::string(reference.substr(0, start))
      .append(hexadecimal ? "110000" : "1114112")
      .append(reference.substr(end));
}

// The parser knows the two thousand other names, and the rules for numbers.
std::string decode_rare_entity(std::string_view reference) {
  struct Collector : FragmentVisitor {
    bool start_element(std::string_view, std::span<const Attribute>) override { return false; }
    void end_element(std::string_view) override {}
    void text(std::string_view content, std::string_view) override { decoded += content; }
    std::string decoded;
  } collector;
  visit_fragment(without_overflow(reference), collector);
  return collector.decoded;
}

// The text starts with "&".
std::string_view leading_reference(std::string_view text) {
  constexpr std::size_t max_length = 34;
  const std::size_t limit = std::min(text.size(), max_length);
  std::size_t end = text.starts_with("&#") ? 2 : 1;
  while (end < limit && text::is_ascii_alphanumeric(text[end])) ++end;
  return text.substr(0, end < text.size() && text[end] == ';' ? end + 1 : end);
}

void append_decoded(std::string& decoded, std::string_view text) {
  for (std::size_t start = text.find('&'); start != text.npos; start = text.find('&')) {
    decoded += text.substr(0, start);
    const std::string_view reference = leading_reference(text.substr(start));
    text.remove_prefix(start + reference.size());
    if (const Entity* entity = find_by(common_entities, &Entity::reference, reference)) {
      decoded += entity->character;
    } else if (reference.size() <= 2 || (!reference.ends_with(';') && text.starts_with('='))) {
      decoded += reference;  // a lone ampersand, or a key in the query of an address
    } else {
      decoded += decode_rare_entity(reference);
    }
  }
  decoded += text;
}

// A line break in the source is only a space, and so is the indentation around it.
void append_flowing(std::string& plain, std::string_view source) {
  constexpr std::string_view blanks = " \t\r\n";
  while (auto halves = text::split_first(source, "\n")) {
    append_decoded(plain, halves->first.substr(0, halves->first.find_last_not_of(blanks) + 1));
    if (!plain.ends_with(' ')) plain += ' ';
    source = halves->second.substr(std::min(halves->second.find_first_not_of(blanks), halves->second.size()));
  }
  append_decoded(plain, source);
}

void end_line(std::string& plain) {
  plain.erase(plain.find_last_not_of(' ') + 1);
  if (!plain.ends_with('\n')) plain += '\n';
}

void append_breaks(std::string& plain, const Token& tag) {
  const std::string_view name = tag.name;
  if (name == "td" || name == "th") {
    if (!plain.ends_with(' ')) plain += ' ';
  } else if (name == "br") {
    plain += '\n';
  } else if (is_block(name) || name == "hr" || name == "pre" || name == "dt" || name == "dd") {
    end_line(plain);
    if (name == "p") plain += '\n';
  }
}

}  // namespace

std::string decode_entities(std::string_view text) {
  std::string decoded;
  append_decoded(decoded, text);
  return decoded;
}

bool is_block(std::string_view element_name) {
  return std::ranges::binary_search(block_elements, element_name);
}

std::string to_plain_text(std::string_view html) {
  std::string plain;
  bool preformatted = false;
  for (Scanner scanner(html); auto token = scanner.next();) {
    if (token->kind == Token::Kind::text) {
      preformatted ? append_decoded(plain, token->source) : append_flowing(plain, token->source);
    } else if (token->kind != Token::Kind::raw_text) {
      append_breaks(plain, *token);
      if (std::string_view(token->name) == "pre") preformatted = token->kind == Token::Kind::open;
    }
  }
  return plain;
}

std::string tidy_lines(std::string_view text) {
  std::string tidy;
  for (std::string_view line : text::split(text::trim(text), "\n")) {
    line = text::trim(line);
    if (line.empty() && tidy.ends_with("\n\n")) continue;
    tidy.append(line).append("\n");
  }
  if (!tidy.empty()) tidy.pop_back();
  return tidy;
}

}  // namespace plivet::html
