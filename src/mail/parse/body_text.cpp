#include "mail/parse/body_text.hpp"

#include "base/text.hpp"
#include "mail/html/plain_text.hpp"

namespace plivet::parse {

namespace {

// The length in bytes of the space, tab or no-break space that starts the text; 0 for anything else.
std::size_t blank_length(std::string_view text) {
  if (text.starts_with(' ') || text.starts_with('\t')) return 1;
  return text.starts_with("\u00A0") ? 2 : 0;
}

// Newsletters lay their columns out with long runs of blanks, which read best as line breaks.
std::string shorten_blank_runs(std::string_view text) {
  constexpr std::size_t column_gap = 6;
  std::string shortened;
  shortened.reserve(text.size());
  std::size_t run = 0;
  while (!text.empty()) {
    if (const std::size_t length = blank_length(text)) {
      ++run;
      text.remove_prefix(length);
      continue;
    }
    if (run > 0) shortened += run >= column_gap && text.front() != '\n' ? '\n' : ' ';
    run = 0;
    shortened += text.front();
    text.remove_prefix(1);
  }
  return shortened;
}

std::string readable_text(const mime::Part& part) {
  if (part.kind() == mime::Part::Kind::text) return part.text();
  return html::tidy_lines(shorten_blank_runs(html::to_plain_text(part.text())));
}

void append_with_line_feeds(std::string& body, std::string_view text) {
  while (auto halves = text::split_first(text, "\r")) {
    body += halves->first;
    text = halves->second;
    if (!text.starts_with('\n')) body += '\n';
  }
  body += text;
}

}  // namespace

std::string body_text(const mime::Message& message) {
  std::string body;
  for (const mime::Part& part : message.text_body()) {
    if (!part.has_text()) continue;
    const std::string readable = readable_text(part);
    const std::string_view trimmed = text::trim(readable);
    if (!body.empty() && !trimmed.empty()) body += "\n\n";
    append_with_line_feeds(body, trimmed);
  }
  return body;
}

}  // namespace plivet::parse
