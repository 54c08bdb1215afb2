#include "mail/html/plain_text.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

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

// The text starts with "&".
std::string_view leading_reference(std::string_view text) {
  constexpr std::size_t max_length = 34;
  const std::size_t limit = std::min(text.size(), max_length);
  std::size_t end = text.starts_with("&#") ? 2 : 1;
  while (end < limit && text::is_ascii_alphanumeric(text[end])) ++end;
  return text.substr(0, end < text.size() && text[end] == ';' ? end + 1 : end);
}

const Entity* common_entity(std::string_view reference) {
  return find_by(common_entities, &Entity::reference, reference);
}

// A lone ampersand, or a key in the query of an address.
bool stays_as_written(std::string_view reference, std::string_view after) {
  return reference.size() <= 2 || (!reference.ends_with(';') && after.starts_with('='));
}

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

// The parser knows the two thousand other names, and the rules for numbers. One parse decodes many, a line
// break after each to tell their characters apart. Nothing if the parser gave up.
std::optional<std::vector<std::string>> parse_together(std::span<const std::string_view> references) {
  struct Collector : FragmentVisitor {
    bool start_element(std::string_view, std::span<const Attribute>) override {
      decoded.emplace_back();
      return false;
    }
    void end_element(std::string_view) override {}
    void text(std::string_view content, std::string_view) override { decoded.back() += content; }
    std::vector<std::string> decoded{1};
  } collector;
  std::string batch;
  for (std::string_view reference : references) batch.append(without_overflow(reference)).append("<br>");
  if (!visit_fragment(batch, collector) || collector.decoded.size() != references.size() + 1) {
    return std::nullopt;
  }
  collector.decoded.pop_back();
  return std::move(collector.decoded);
}

std::string decode_alone(std::string_view reference) {
  std::optional<std::vector<std::string>> decoded = parse_together({&reference, 1});
  return decoded ? std::move(decoded->front()) : "";
}

std::vector<std::string> decode_together(std::span<const std::string_view> references) {
  std::optional<std::vector<std::string>> decoded = parse_together(references);
  return decoded ? std::move(*decoded) : mapped(references, decode_alone);
}

// The references of a text that only the parser decodes, asked for in the order of the text. A parse for
// each would make a mail of a million unknown names take seconds, so they are parsed a few thousand at a
// time, and a reference repeated among them once.
class RareReferences {
 public:
  // The text must outlive this.
  explicit RareReferences(std::string_view text) : text_(text) {}

  // The reference lies in the text, after the one asked before.
  std::string_view decoded(std::string_view reference) {
    const auto position = static_cast<std::size_t>(reference.data() - text_.data());
    while (next_ < found_.size() || read_batch()) {
      const Found& found = found_[next_];
      if (found.position > position) break;
      if (found.position == position && found.size == reference.size()) return decoded_[found.decoded];
      ++next_;
    }
    alone_ = decode_alone(reference);
    return alone_;
  }

 private:
  struct Found {
    std::size_t position;
    std::size_t size;
    std::size_t decoded;
  };

  // Reads the next references in the text, which may also lie in tags and comments, and decodes them.
  bool read_batch() {
    constexpr std::size_t batch_size = 4096;
    found_.clear();
    next_ = 0;
    std::vector<std::string_view> distinct;
    std::unordered_map<std::string_view, std::size_t> indexes;
    while (found_.size() < batch_size) {
      const std::size_t start = text_.find('&', scanned_);
      if (start == text_.npos) {
        scanned_ = text_.size();
        break;
      }
      scanned_ = start + 1;
      const std::string_view reference = leading_reference(text_.substr(start));
      if (common_entity(reference) || stays_as_written(reference, text_.substr(start + reference.size()))) {
        continue;
      }
      const auto [known, added] = indexes.try_emplace(reference, distinct.size());
      if (added) distinct.push_back(reference);
      found_.push_back({start, reference.size(), known->second});
    }
    decoded_ = decode_together(distinct);
    return !found_.empty();
  }

  std::string_view text_;
  std::size_t scanned_ = 0;
  std::vector<Found> found_;
  std::size_t next_ = 0;
  std::vector<std::string> decoded_;
  std::string alone_;
};

void append_decoded(std::string& decoded, std::string_view text, RareReferences& rare) {
  for (std::size_t start = text.find('&'); start != text.npos; start = text.find('&')) {
    decoded += text.substr(0, start);
    const std::string_view reference = leading_reference(text.substr(start));
    text.remove_prefix(start + reference.size());
    if (const Entity* entity = common_entity(reference)) {
      decoded += entity->character;
    } else if (stays_as_written(reference, text)) {
      decoded += reference;
    } else {
      decoded += rare.decoded(reference);
    }
  }
  decoded += text;
}

// A line break in the source is only a space, and so is the indentation around it.
void append_flowing(std::string& plain, std::string_view source, RareReferences& rare) {
  constexpr std::string_view blanks = " \t\r\n";
  while (auto halves = text::split_first(source, "\n")) {
    append_decoded(plain, halves->first.substr(0, halves->first.find_last_not_of(blanks) + 1), rare);
    if (!plain.ends_with(' ')) plain += ' ';
    source = halves->second.substr(std::min(halves->second.find_first_not_of(blanks), halves->second.size()));
  }
  append_decoded(plain, source, rare);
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
  RareReferences rare(text);
  append_decoded(decoded, text, rare);
  return decoded;
}

bool is_block(std::string_view element_name) {
  return std::ranges::binary_search(block_elements, element_name);
}

std::string to_plain_text(std::string_view html) {
  std::string plain;
  RareReferences rare(html);
  bool preformatted = false;
  for (Scanner scanner(html, Scanner::Textual::as_text); auto token = scanner.next();) {
    if (token->kind == Token::Kind::text) {
      preformatted ? append_decoded(plain, token->source, rare) : append_flowing(plain, token->source, rare);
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
