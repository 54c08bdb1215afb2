#include "base/lists.hpp"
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

// The length of the first entry of an address list, with the comma that ends it. A comma inside a quoted
// name, a comment, the route of an address or a domain literal ends nothing. Elsewhere between angle
// brackets one does, as GMime reads it, so that a bracket left open hides no entry after it.
std::size_t first_entry_length(std::string_view list) {
  int comments = 0;
  bool quoted = false, routed = false, literal = false;
  char last_visible = 0;
  for (std::size_t index = 0; index < list.size(); ++index) {
    const char c = list[index];
    if (c == '\\') {
      ++index;
    } else if (quoted) {
      quoted = c != '"';
    } else if (comments > 0) {
      comments += c == '(' ? 1 : c == ')' ? -1 : 0;
    } else if (literal) {
      literal = c != ']';
    } else if (c == ',' && !routed) {
      return index + 1;
    } else {
      quoted = c == '"';
      comments = c == '(' ? 1 : 0;
      literal = c == '[' && last_visible == '@';
      routed = (routed && c != ':' && c != '>') || (c == '@' && last_visible == '<');
    }
    if (c != ' ' && c != '\t') last_visible = c;
  }
  return list.size();
}

// On a hostile address list GMime recurses without limit or takes quadratic time, so it is given a long one
// in pieces of whole entries: one cut inside a name or a comment would have a word of it read as the address.
// An entry longer than any honest one is left out, since one such nests groups as deep as it is long.
std::vector<std::string_view> address_pieces(std::string_view list) {
  constexpr std::size_t max_piece_bytes = 2048;
  constexpr std::size_t max_entry_bytes = 8192;
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t end = 0;
  auto close_piece = [&](std::size_t next_start) {
    if (end > start) pieces.push_back(list.substr(start, end - start));
    start = end = next_start;
  };
  while (end < list.size()) {
    const std::size_t length = first_entry_length(list.substr(end));
    if (length > max_entry_bytes) {
      close_piece(end + length);
      continue;
    }
    if (end + length - start > max_piece_bytes) close_piece(end);
    end += length;
  }
  close_piece(end);
  return pieces;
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

std::vector<Mailbox> parsed_mailboxes(const std::string& list_text, bool keep_punycode) {
  std::vector<Mailbox> mailboxes;
  Object<InternetAddressList> list(internet_address_list_parse(nullptr, list_text.c_str()));
  if (list) collect_mailboxes(list.get(), keep_punycode, mailboxes);
  return mailboxes;
}

// Each comment, which may nest and name another mail, turns into a space. Within angle brackets a
// parenthesis is part of the id.
std::string without_comments(std::string_view value) {
  std::string kept;
  int comments = 0;
  bool bracketed = false;
  for (std::size_t index = 0; index < value.size(); ++index) {
    const char c = value[index];
    if (comments > 0) {
      if (c == '\\') ++index;
      comments += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (comments == 0) kept += ' ';
    } else if (c == '(' && !bracketed) {
      comments = 1;
    } else {
      bracketed = c == '<' || (bracketed && c != '>');
      kept += c;
    }
  }
  return kept;
}

}  // namespace

bool Header::is(std::string_view wanted) const {
  return name.size() == wanted.size() && text::equals_ignore_ascii_case(name, wanted);
}

std::string Header::text() const {
  std::string value = unfolded(raw_value);
  if (!text::is_ascii(value) || text::contains(value, "=?")) {
    value = repair_decoded_text(
        OwnedText(g_mime_utils_header_decode_text(nullptr, requote_encoded_words(value).c_str())).get());
  }
  return std::string(text::trim(value));
}

std::vector<Mailbox> Header::mailboxes() const {
  initialise_gmime();
  const std::string value = unfolded(raw_value);
  // GMime turns "xn--" domains into Unicode, where they can pass for somebody else's.
  const bool keep_punycode = text::contains(text::ascii_lower(value), "xn--");
  std::vector<Mailbox> found;
  for (std::string_view piece : address_pieces(value)) {
    std::vector<Mailbox> literal = parsed_mailboxes(std::string(piece), keep_punycode);
    // An encoded word inside an address is no encoded word, and requoted it would name another mailbox:
    // only the names are taken from the requoted text, while it gives the same entries.
    const std::string requoted = requote_encoded_words(piece);
    if (requoted != piece) {
      const std::vector<Mailbox> decoded = parsed_mailboxes(requoted, keep_punycode);
      if (decoded.size() == literal.size()) {
        for (std::size_t index = 0; index < literal.size(); ++index)
          literal[index].name = decoded[index].name;
      }
    }
    append(found, std::move(literal));
  }
  return found;
}

std::vector<std::string> Header::message_ids() const {
  const std::string value = without_comments(text::to_valid_utf8(raw_value));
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
