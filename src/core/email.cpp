#include "core/email.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace plivet {
namespace {

std::string_view without_display_name(std::string_view mailbox) {
  std::size_t open = mailbox.rfind('<');
  std::size_t close = mailbox.rfind('>');
  if (close == std::string_view::npos || open >= close) return mailbox;
  return mailbox.substr(open + 1, close - open - 1);
}

// Whether the text holds something that reads as another address than this one, at signs that only look
// like one included.
bool names_another_address(std::string_view text, std::string_view address) {
  const std::string plain = text::translate(text, U"\uFF20\uFE6B", U"@@");
  auto is_separator = [](char32_t c) {
    return text::is_space(c) || std::u32string_view(U"<>()[]\"',;:").find(c) != std::u32string_view::npos;
  };
  for (std::string_view word : text::tokens(plain, is_separator)) {
    const std::size_t at = word.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == word.size()) continue;
    if (text::lower(word) != text::lower(address)) return true;
  }
  return false;
}

}  // namespace

bool is_inbox(std::string_view folder) {
  return text::equals_ignore_ascii_case(folder, inbox_folder);
}

bool holds_address(const std::vector<std::string>& addresses, std::string_view address) {
  return std::ranges::any_of(
      addresses, [&](const std::string& listed) { return text::equals_ignore_ascii_case(listed, address); });
}

std::string Address::readable() const {
  return name ? fmt::format("{} <{}>", *name, email) : email;
}

std::string Address::shown_name() const {
  std::optional<std::string> shown = text::non_blank(name);
  return shown && !names_another_address(*shown, email) ? *shown : email;
}

bool is_same_mail(const EmailMessage& one, const EmailMessage& other) {
  return one.message_id == other.message_id && one.from.email == other.from.email;
}

std::optional<std::string_view> EmailMessage::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (text::equals_ignore_ascii_case(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> split_addresses(std::string_view header_value) {
  std::vector<std::string> addresses;
  for (std::string_view piece : text::split(header_value, ",")) {
    std::string_view address = without_display_name(piece);
    if (text::contains(address, "@")) addresses.push_back(text::lower(text::trim(address)));
  }
  return addresses;
}

void json::Codec<Instant>::write(Writer& writer, Instant instant) {
  writer.string(text::replace_all(to_rfc3339(instant), "+00:00", "Z"));
}

Instant json::Codec<Instant>::read(Node node) {
  std::optional<Instant> instant = parse_rfc3339(node.string());
  if (!instant) throw ReadError(fmt::format("invalid value: {}, expected an RFC 3339 date", node.text()));
  return *instant;
}

}  // namespace plivet
