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

// On a hostile address list GMime recurses without limit or takes quadratic time, so it is given a long one
// in pieces, cut between two addresses where possible.
std::string_view first_addresses(std::string_view list) {
  constexpr std::size_t max_piece_bytes = 2048;
  if (list.size() <= max_piece_bytes) return list;
  std::size_t end = max_piece_bytes;
  bool quoted = false;
  for (std::size_t index = 0; index < max_piece_bytes; ++index) {
    if (list[index] == '\\') {
      ++index;
    } else if (list[index] == '"') {
      quoted = !quoted;
    } else if (list[index] == ',' && !quoted) {
      end = index + 1;
    }
  }
  return list.substr(0, end);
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
    value = repair_decoded_text(
        OwnedText(g_mime_utils_header_decode_text(nullptr, requote_base64_words(value).c_str())).get());
  }
  return std::string(text::trim(value));
}

std::vector<Mailbox> Header::mailboxes() const {
  initialise_gmime();
  const std::string value = unfolded(raw_value);
  // GMime turns "xn--" domains into Unicode, where they can pass for somebody else's.
  const bool keep_punycode = text::contains(text::ascii_lower(value), "xn--");
  std::vector<Mailbox> found;
  for (std::string_view rest = value; !rest.empty();) {
    const std::string piece(first_addresses(rest));
    rest.remove_prefix(piece.size());
    Object<InternetAddressList> list(
        internet_address_list_parse(nullptr, requote_base64_words(piece).c_str()));
    if (list) collect_mailboxes(list.get(), keep_punycode, found);
  }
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
