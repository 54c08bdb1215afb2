#include <algorithm>

#include "base/text.hpp"
#include "mail/mime/charsets.hpp"
#include "mail/mime/gmime.hpp"
#include "mail/mime/message.hpp"

namespace plivet::mime {

namespace {

std::string unfolded(std::string_view raw_value) {
  std::string value(raw_value);
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  return value;
}

// Each colon may open a group inside a group, which GMime reads by recursion without any limit.
std::string with_bounded_nesting(std::string addresses) {
  constexpr int max_colons = 200;
  int colons = 0;
  std::ranges::replace_if(
      addresses, [&](char c) { return c == ':' && ++colons > max_colons; }, ' ');
  return addresses;
}

Mailbox to_mailbox(InternetAddress* entry, bool keep_punycode) {
  InternetAddressMailbox* mailbox = INTERNET_ADDRESS_MAILBOX(entry);
  const char* address = keep_punycode ? internet_address_mailbox_get_idn_addr(mailbox)
                                      : internet_address_mailbox_get_addr(mailbox);
  return {.name = text::non_blank(repair_decoded_text(internet_address_get_name(entry))),
          .address = text::to_valid_utf8(address ? address : "")};
}

void collect_mailboxes(InternetAddressList* list, bool keep_punycode, std::vector<Mailbox>& mailboxes) {
  for (int index = 0, count = internet_address_list_length(list); index < count; ++index) {
    InternetAddress* entry = internet_address_list_get_address(list, index);
    if (INTERNET_ADDRESS_IS_GROUP(entry)) {
      collect_mailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(entry)), keep_punycode,
                        mailboxes);
    } else {
      mailboxes.push_back(to_mailbox(entry, keep_punycode));
    }
  }
}

}  // namespace

bool Header::is(std::string_view wanted) const {
  return name.size() == wanted.size() && text::equals_ignore_ascii_case(name, wanted);
}

std::string Header::text() const {
  std::string value = unfolded(raw_value);
  if (!text::is_ascii(value) || text::contains(value, "=?")) {
    value = repair_decoded_text(OwnedText(g_mime_utils_header_decode_text(nullptr, value.c_str())).get());
  }
  return std::string(text::trim(value));
}

std::vector<Mailbox> Header::mailboxes() const {
  const std::string value = with_bounded_nesting(unfolded(raw_value));
  std::vector<Mailbox> found;
  Object<InternetAddressList> list(internet_address_list_parse(nullptr, value.c_str()));
  // GMime turns "xn--" domains into Unicode, where they can pass for somebody else's.
  if (list) collect_mailboxes(list.get(), text::contains(text::ascii_lower(value), "xn--"), found);
  return found;
}

std::vector<std::string> Header::message_ids() const {
  const std::string value = text::to_valid_utf8(raw_value);
  std::vector<std::string> ids;
  std::string_view rest = value;
  while (auto closed = text::split_first(rest, ">")) {
    rest = closed->second;
    auto opened = text::split_last(closed->first, "<");
    if (!opened) continue;
    std::string id(opened->second);
    std::erase_if(id, [](unsigned char c) { return c <= ' '; });
    if (!id.empty()) ids.push_back(std::move(id));
  }
  if (!ids.empty()) return ids;

  // Some programs leave the brackets out.
  const std::vector<std::string_view> words = text::tokens(value);
  if (words.size() == 1 && text::contains(words[0], "@")) ids.emplace_back(text::trim_chars(words[0], U"<>"));
  return ids;
}

std::optional<Instant> Header::date() const {
  std::string_view stamp = raw_value;
  if (is("Received")) {
    auto halves = text::split_last(stamp, ";");
    if (!halves) return std::nullopt;
    stamp = halves->second;
  }
  DateTime date(g_mime_utils_header_decode_date(unfolded(stamp).c_str()));
  if (!date) return std::nullopt;
  const int64_t seconds = g_date_time_to_unix(date.get());
  constexpr int64_t start_of_year_10000 = 253'402'300'800;
  if (seconds >= start_of_year_10000) return std::nullopt;
  return from_unix_seconds(seconds);
}

}  // namespace plivet::mime
