#include "mail/html/scanner.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace plivet::html {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
}

bool ends_name(char c) {
  return is_blank(c) || c == '/' || c == '>';
}

template <class Test>
std::string_view take_until(std::string_view& rest, Test stop) {
  const std::string_view taken(rest.begin(), std::find_if(rest.begin(), rest.end(), stop));
  rest.remove_prefix(taken.size());
  return taken;
}

void skip_blanks(std::string_view& rest) {
  take_until(rest, [](char c) { return !is_blank(c); });
}

bool skip(std::string_view& rest, char wanted) {
  const bool found = rest.starts_with(wanted);
  if (found) rest.remove_prefix(1);
  return found;
}

std::string_view take_tag_name(std::string_view& rest) {
  skip(rest, '<');
  skip(rest, '/');
  return take_until(rest, ends_name);
}

std::string_view take_value(std::string_view& rest) {
  skip_blanks(rest);
  for (char quote : {'"', '\''}) {
    if (!skip(rest, quote)) continue;
    const std::string_view value = rest.substr(0, rest.find(quote));
    rest.remove_prefix(value.size());
    skip(rest, quote);
    return value;
  }
  return take_until(rest, [](char c) { return is_blank(c) || c == '>'; });
}

// Nothing at the ">" that ends the tag, or at the end of the text.
std::optional<Attribute> take_attribute(std::string_view& rest) {
  take_until(rest, [](char c) { return !is_blank(c) && c != '/'; });
  if (rest.empty() || rest.front() == '>') return std::nullopt;
  Attribute attribute{.name = take_until(rest, [](char c) { return ends_name(c) || c == '='; })};
  skip_blanks(rest);
  if (skip(rest, '=')) attribute.value = take_value(rest);
  return attribute;
}

bool starts_tag(std::string_view text) {
  if (!skip(text, '<')) return false;
  skip(text, '/');
  return !text.empty() && text::is_ascii_letter(text.front());
}

bool is_textual_element(std::string_view element_name) {
  constexpr std::string_view names[] = {"iframe", "noembed", "noframes", "plaintext", "textarea", "xmp"};
  return std::ranges::find(names, element_name) != std::end(names);
}

}  // namespace

std::vector<Attribute> Token::attributes() const {
  std::vector<Attribute> found;
  std::string_view rest = source;
  take_tag_name(rest);
  while (auto attribute = take_attribute(rest)) found.push_back(*attribute);
  return found;
}

std::optional<std::string_view> Token::attribute(std::string_view attribute_name) const {
  for (const Attribute& attribute : attributes()) {
    if (text::equals_ignore_ascii_case(attribute.name, attribute_name)) return attribute.value;
  }
  return std::nullopt;
}

std::optional<Token> Scanner::next() {
  if (!open_raw_element_.empty()) return take_raw_text();
  while (rest_.starts_with("<!") || rest_.starts_with("<?"))
    skip_past(rest_.starts_with("<!--") ? "-->" : ">");
  if (rest_.empty()) return std::nullopt;
  if (starts_tag(rest_)) return take_tag();
  return Token{.kind = Token::Kind::text, .source = take(rest_.find('<', 1))};
}

std::string_view Scanner::take(std::size_t length) {
  const std::string_view taken = rest_.substr(0, length);
  rest_.remove_prefix(taken.size());
  return taken;
}

void Scanner::skip_past(std::string_view ending) {
  take(rest_.find(ending));
  take(ending.size());
}

Token Scanner::take_raw_text() {
  // Nothing ends a plaintext element.
  std::size_t end = open_raw_element_ == "plaintext" ? rest_.npos : rest_.find("</");
  while (end != rest_.npos &&
         !text::starts_with_ignore_ascii_case(rest_.substr(end + 2), open_raw_element_)) {
    end = rest_.find("</", end + 2);
  }
  const Token::Kind kind = is_textual_element(open_raw_element_) ? Token::Kind::text : Token::Kind::raw_text;
  return {.kind = kind, .source = take(end), .name = std::exchange(open_raw_element_, "")};
}

std::optional<Token> Scanner::take_tag() {
  std::string_view after = rest_;
  Token token{.kind = rest_[1] == '/' ? Token::Kind::close : Token::Kind::open,
              .name = text::ascii_lower(take_tag_name(after))};
  while (take_attribute(after)) {
  }
  const bool complete = skip(after, '>');
  token.source = take(rest_.size() - after.size());
  if (!complete) return std::nullopt;

  const std::string_view name = token.name;
  const bool textual = textual_ == Textual::as_text && is_textual_element(name);
  if (token.kind == Token::Kind::open &&
      (name == "style" || name == "script" || name == "title" || textual)) {
    open_raw_element_ = name;
  }
  return token;
}

}  // namespace plivet::html
