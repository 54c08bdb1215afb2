#include "mail/signature/signature.hpp"

#include <fmt/core.h>

#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/html/plain_text.hpp"
#include "mail/html/scanner.hpp"
#include "mail/signature/sanitizer.hpp"

namespace plivet::signature {

namespace {

// "https://www.Example.org/" as people write it: "example.org".
std::string bare_address(std::string_view href) {
  for (std::string_view prefix : {"https://", "http://", "www."}) {
    while (href.starts_with(prefix)) href.remove_prefix(prefix.size());
  }
  return text::lower(text::trim_end_chars(href, U"/"));
}

// Reads sanitised HTML as text, spelling out the address of each link whose words hide it.
class TextExtractor {
 public:
  std::string extract(std::string_view html) {
    for (html::Scanner scanner(html); auto token = scanner.next();) {
      if (token->kind == html::Token::Kind::text) {
        append_text(token->source);
      } else if (token->kind != html::Token::Kind::raw_text) {
        apply_tag(*token);
      }
    }
    return html::tidy_lines(text_);
  }

 private:
  void append_text(std::string_view run) {
    for (char32_t character : text::to_chars(html::decode_entities(run))) {
      if (character == U'\u00A0') {
        text_ += ' ';
      } else if (!text::is_space(character)) {
        text::append_char(text_, character);
      } else if (!at_line_start() && !text_.ends_with(' ')) {
        text_ += ' ';
      }
    }
  }

  void apply_tag(const html::Token& tag) {
    const bool line_break = tag.name == "br" || tag.name == "hr";
    if (line_break || html::is_block(tag.name)) {
      text_.erase(text_.find_last_not_of(' ') + 1);
      link_start_ = std::min(link_start_, text_.size());
      if (line_break || !at_line_start()) text_ += '\n';
    } else if (tag.name == "a" && tag.kind == html::Token::Kind::open) {
      href_ = html::decode_entities(tag.attribute("href").value_or(""));
      link_start_ = text_.size();
    } else if (tag.name == "a") {
      close_link(std::exchange(href_, ""));
    }
  }

  void close_link(std::string_view href) {
    if (!href.starts_with("http://") && !href.starts_with("https://")) return;
    const std::string words = text::lower(text::trim(std::string_view(text_).substr(link_start_)));
    if (!words.empty() && !text::contains(words, bare_address(href))) text_ += fmt::format(" ({})", href);
  }

  bool at_line_start() const { return text_.empty() || text_.ends_with('\n'); }

  std::string text_;
  std::string href_;
  std::size_t link_start_ = 0;
};

std::string word_to_html(std::string_view word) {
  const bool is_address = word.size() > 8 && (text::starts_with_ignore_ascii_case(word, "https://") ||
                                              text::starts_with_ignore_ascii_case(word, "http://"));
  if (!is_address) return text::escape_html(word);
  const std::string_view address = text::trim_end_chars(word, U"?!),.:;");
  return fmt::format(R"(<a href="{0}">{0}</a>{1})", text::escape_html(address), word.substr(address.size()));
}

std::string line_to_html(std::string_view line) {
  const std::string words = text::join(mapped(text::split(line, " "), word_to_html), " ");
  std::string indent;
  for (; line.starts_with(' '); line.remove_prefix(1)) indent += "&nbsp;";
  return indent.empty() ? words : indent.append(text::trim_start(words));
}

}  // namespace

Sanitized sanitize_signature_html(std::string_view html) {
  const std::string clean = sanitize_html(text::trim(html), RemotePictures::dropped);
  std::string plain = TextExtractor().extract(clean);
  if (plain.empty() && !text::contains(clean, "<img")) return {};
  return {.html = std::string(text::trim(clean)), .text = std::move(plain)};
}

std::string text_to_html(std::string_view plain) {
  const std::string unix_text = text::replace_all(plain, "\r\n", "\n");
  return text::join(mapped(text::split(unix_text, "\n"), line_to_html), "<br>\n");
}

std::string_view without_separator(std::string_view signature) {
  const std::string_view words = text::trim(signature);
  const auto [first, rest] = text::split_first(words, "\n").value_or(text::Halves{words, ""});
  return text::trim(first) == "--" ? text::trim(rest) : words;
}

namespace {

std::optional<std::string> without_ending(std::string_view body, std::string_view ending) {
  const auto above = text::strip_suffix(text::trim_end(body), ending);
  if (!above) return std::nullopt;
  // A signature of pictures alone has no words: its separator ends the body, which may have lost its blank.
  const std::vector<std::string_view> separators =
      ending.empty() ? std::vector<std::string_view>{"--"} : std::vector<std::string_view>{"-- \n", "--\n"};
  for (std::string_view separator : separators) {
    const auto message = text::strip_suffix(*above, separator);
    if (message && (message->empty() || message->ends_with('\n')))
      return std::string(text::trim_end(*message));
  }
  return std::nullopt;
}

}  // namespace

std::string strip_trailing_signature(std::string_view body, std::string_view signature) {
  // A draft signed before the separator line that heads a signature was left out holds both separators.
  for (std::string_view ending : {text::trim(signature), without_separator(signature)}) {
    if (auto message = without_ending(body, ending)) return *message;
  }
  return std::string(body);
}

}  // namespace plivet::signature
