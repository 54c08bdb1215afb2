#include "mail/parse/raw.hpp"

#include "base/text.hpp"
#include "mail/mime/charsets.hpp"

namespace plivet::parse {

namespace {

// The body starts with the blank line; without one, all is header.
text::Halves split_header_body(std::string_view raw) {
  for (std::size_t end = raw.find('\n'); end != raw.npos; end = raw.find('\n', end + 1)) {
    const std::string_view rest = raw.substr(end + 1);
    if (rest.starts_with('\n') || rest.starts_with("\r\n")) return {raw.substr(0, end + 1), rest};
  }
  return {raw, ""};
}

}  // namespace

std::optional<mime::Message> read_message(std::string_view raw, bool cut) {
  const auto [header, body] = split_header_body(raw);
  if (text::is_valid_utf8(header)) return mime::Message::parse(raw, cut);
  return mime::Message::parse(mime::decode_windows_1252(header).append(body), cut);
}

}  // namespace plivet::parse
