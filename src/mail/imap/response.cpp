#include "mail/imap/response.hpp"

#include "base/text.hpp"

namespace plivet::imap {
namespace {

constexpr int deepest_list = 32;

// Only data has strings and lists. The rest ends in free text, which may look like either.
bool is_data(const Response& response) {
  return response.outline.starts_with('*') && !response.is("OK") && !response.is("NO") &&
         !response.is("BAD") && !response.is("BYE");
}

// The length that a line ending in "{123}" announces.
std::optional<uint32_t> announced_literal(std::string_view line) {
  auto unclosed = text::strip_suffix(line, "}");
  auto halves = unclosed ? text::split_last(*unclosed, "{") : std::nullopt;
  return halves ? text::parse_integer<uint32_t>(halves->second) : std::nullopt;
}

// Whether this part of an outline, which follows a brace, ends its line as the announcement of a literal.
bool completes_announcement(std::string_view rest) {
  auto length = text::split_first(rest, "}\n");
  return length && text::parse_integer<uint32_t>(length->first).has_value();
}

}  // namespace

bool Response::is(std::string_view words) const {
  auto untagged = text::strip_prefix(outline, "*");
  return untagged &&
         text::starts_with_ignore_ascii_case(text::trim_start_chars(*untagged, U" 0123456789"), words);
}

bool Response::is_safe_to_parse() const {
  if (!is_data(*this)) return true;
  int depth = 0;
  bool quoted = false, escaped = false;
  for (std::size_t index = 0; index < outline.size(); ++index) {
    const char letter = outline[index];
    // libetpan would let the string run on into what is not checked here.
    if (quoted && letter == '\n') return false;
    if (std::exchange(escaped, false)) continue;
    if (letter == '"') quoted = !quoted;
    escaped = quoted && letter == '\\';
    // libetpan also starts a literal in the middle of a line, where its length was not checked.
    if (!quoted && letter == '{' && !completes_announcement(std::string_view(outline).substr(index + 1)))
      return false;
    if (!quoted && letter == '(' && ++depth > deepest_list) return false;
    if (!quoted && letter == ')' && --depth < 0) return false;
  }
  return !quoted;
}

std::optional<Response> read_response(net::Stream& stream, std::size_t room) {
  Response response;
  while (auto line = stream.read_line(room - response.bytes.size())) {
    response.outline += *line;
    response.bytes.append(*line).append("\r\n");
    const auto literal = is_data(response) ? announced_literal(*line) : std::nullopt;
    if (response.bytes.size() + literal.value_or(0) > room) throw net::StreamError(net::answer_too_long);
    if (!literal) return response;
    if (!stream.read_onto(response.bytes, *literal)) break;
    response.outline += '\n';
  }
  return std::nullopt;
}

}  // namespace plivet::imap
