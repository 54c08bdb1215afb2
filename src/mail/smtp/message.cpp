#include "mail/smtp/message.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/email.hpp"
#include "mail/mime/charsets.hpp"
#include "mail/net/mail_error.hpp"
#include "mail/smtp/parts.hpp"

namespace plivet::smtp {
namespace {

// What fits on a header line, beside the header's name.
constexpr std::size_t max_id_bytes = 900;
// An encoded word is at most 75 bytes, of which "=?UTF-8?Q?" and "?=" take 12.
constexpr std::size_t max_encoded_payload_bytes = 63;

std::string encoded_whole(const std::string& value) {
  std::vector<std::string> words;
  std::string payload;
  for (char32_t character : text::to_chars(value)) {
    const std::string encoded = mime::q_encoded(text::from_chars(std::u32string_view(&character, 1)));
    if (payload.size() + encoded.size() > max_encoded_payload_bytes)
      words.push_back(std::exchange(payload, ""));
    payload += encoded;
  }
  words.push_back(payload);
  return text::join(
      mapped(words, [](const std::string& word) { return fmt::format("=?UTF-8?Q?{}?=", word); }), " ");
}

// Readers decode whatever looks like an encoded word, also in typed text: « =?utf-8?q?Urgent?= » would reach
// the recipient as « Urgent », and could hide a line break. Such a text travels encoded whole, so that it is
// read back as written.
std::string as_written(std::string value) {
  return text::contains(value, "=?") ? encoded_whole(value) : value;
}

// GMime leaves the "=" of a name as it is inside the encoded words it makes, where readers take it for the
// start of an escape: « Zoé=0D=0ABcc: x » reached the recipient with a line break in it.
std::string name_as_written(std::string name) {
  return text::contains(name, "=") ? encoded_whole(name) : name;
}

void set_header(GMimeMessage* message, const char* name, std::string_view value) {
  g_mime_object_set_header(GMIME_OBJECT(message), name, text::on_one_line(value).c_str(), "utf-8");
}

void add_mailboxes(GMimeMessage* message, GMimeAddressType header, const std::vector<Mailbox>& mailboxes) {
  for (const Mailbox& mailbox : mailboxes) {
    std::string name = name_as_written(text::on_one_line(mailbox.name.value_or("")));
    mime::Object<InternetAddress> address(
        internet_address_mailbox_new(name.empty() ? nullptr : name.c_str(), mailbox.address.c_str()));
    internet_address_set_charset(address.get(), "utf-8");
    internet_address_list_add(g_mime_message_get_addresses(message, header), address.get());
  }
}

// However long the thread, these latest ids are kept beside its first.
constexpr std::size_t least_latest_ids = 3;

// A long thread is named by its first id and by as many of its latest as fit on a line, as news software has
// long done: every reader still finds the thread's start and the mails just before. A hostile mail could
// otherwise make the header of each reply to it megabytes long.
void thin_out(std::vector<std::string>& ids) {
  std::size_t bytes = ids.front().size() + 2;
  std::size_t latest = 0;
  while (latest + 1 < ids.size()) {
    const std::size_t more = ids[ids.size() - 1 - latest].size() + 3;
    if (latest >= least_latest_ids && bytes + more > max_id_bytes) break;
    bytes += more;
    ++latest;
  }
  ids.erase(ids.begin() + 1, ids.end() - static_cast<std::ptrdiff_t>(latest));
}

// The ids come from other people's mail: one that is not a plain ASCII word is left out.
void set_id_header(GMimeMessage* message, const char* name, std::vector<std::string> ids) {
  std::erase_if(ids, [](const std::string& id) {
    return id.empty() || id.size() > max_id_bytes || !text::is_ascii(id) || text::has_control(id) ||
           text::contains_any(id, {"<", ">"});
  });
  if (ids.empty()) return;
  thin_out(ids);
  set_header(message, name, fmt::format("<{}>", text::join(ids, "> <")));
}

void set_headers(GMimeMessage* message, const Headers& headers) {
  add_mailboxes(message, GMIME_ADDRESS_TYPE_FROM, {headers.from});
  set_header(message, "Subject", as_written(text::on_one_line(headers.subject)));
  set_header(message, "Message-ID", headers.message_id);
  add_mailboxes(message, GMIME_ADDRESS_TYPE_TO, headers.to);
  add_mailboxes(message, GMIME_ADDRESS_TYPE_CC, headers.cc);
  add_mailboxes(message, GMIME_ADDRESS_TYPE_BCC, headers.bcc);
  if (headers.urgent) {
    set_header(message, "X-Priority", "1 (Highest)");
    set_header(message, "Importance", "High");
  }
  if (headers.reply_ids) {
    set_id_header(message, "In-Reply-To", {headers.reply_ids->in_reply_to});
    set_id_header(message, "References", headers.reply_ids->references);
  }
  mime::DateTime date(g_date_time_new_from_unix_utc(unix_seconds(headers.date)));
  g_mime_message_set_date(message, date.get());
}

std::vector<std::string> envelope_recipients(const Headers& headers) {
  std::vector<std::string> recipients;
  for (const auto* list : {&headers.to, &headers.cc, &headers.bcc}) {
    for (const Mailbox& mailbox : *list) {
      if (!holds_address(recipients, mailbox.address)) recipients.push_back(mailbox.address);
    }
  }
  return recipients;
}

}  // namespace

bool Signature::is_blank() const {
  return text::is_blank(html) && text::is_blank(text);
}

Message build_body(const Headers& headers, const Body& body) {
  Message built{.sender = headers.from.address,
                .recipients = envelope_recipients(headers),
                .message_id = headers.message_id};
  if (built.recipients.empty()) throw MailError(MailError::Kind::send, "aucun destinataire");

  mime::initialise_gmime();
  mime::Object<GMimeMessage> message(g_mime_message_new(/*pretty_headers=*/FALSE));
  GMimeObject* whole = GMIME_OBJECT(message.get());
  set_headers(message.get(), headers);
  mime::Object<GMimeObject> parts = build_parts(body);
  // GMime gives every form a MIME-Version, the one of a single text part too: without it, a reader may take
  // the message for text from before MIME and show its quoted-printable or base64 undecoded.
  g_mime_message_set_mime_part(message.get(), parts.get());

  built.storage_form = mime::to_bytes(whole, GMIME_NEWLINE_FORMAT_DOS);
  bool had_bcc = g_mime_object_remove_header(whole, "Bcc");
  built.sending_form = had_bcc ? mime::to_bytes(whole, GMIME_NEWLINE_FORMAT_DOS) : built.storage_form;
  return built;
}

}  // namespace plivet::smtp
