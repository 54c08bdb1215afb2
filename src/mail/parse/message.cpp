#include "mail/parse/message.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "mail/parse/attachments.hpp"
#include "mail/parse/body_text.hpp"
#include "mail/parse/raw.hpp"

namespace plivet::parse {

namespace {

// What the presort rules and the signals read, and the urgency that a reopened draft keeps.
constexpr std::string_view kept_header_names[] = {
    "Authentication-Results", "List-Unsubscribe", "List-Id",   "Precedence",
    "Content-Type",           "Auto-Submitted",   "Reply-To",  "X-Autoreply",
    "X-Autorespond",          "X-Priority",       "Importance"};

std::optional<Address> convert_address(mime::Mailbox mailbox) {
  if (mailbox.address.empty()) return std::nullopt;
  return Address{.name = std::move(mailbox.name), .email = text::lower(mailbox.address)};
}

std::vector<Address> addresses_in(const mime::Message& message, std::string_view header_name) {
  std::vector<Address> addresses;
  const mime::Header* header = message.last_header(header_name);
  if (!header) return addresses;
  for (mime::Mailbox& mailbox : header->mailboxes()) {
    if (auto address = convert_address(std::move(mailbox))) addresses.push_back(std::move(*address));
  }
  return addresses;
}

Address sender_of(const mime::Message& message) {
  for (std::string_view header_name : {"From", "Sender", "Reply-To"}) {
    std::vector<Address> addresses = addresses_in(message, header_name);
    if (!addresses.empty()) return std::move(addresses.front());
  }
  return {.email = std::string(unknown_sender)};
}

std::vector<std::string> ids_in(const mime::Message& message, std::string_view header_name) {
  const mime::Header* header = message.last_header(header_name);
  return header ? header->message_ids() : std::vector<std::string>();
}

// When the user's own server took the mail in, as the topmost Received header that has a date says.
std::optional<Instant> received_date(const mime::Message& message) {
  for (const mime::Header& header : message.headers()) {
    if (auto date = header.is("Received") ? header.date() : std::nullopt) return date;
  }
  return std::nullopt;
}

// The sender writes the Date header. One set more than a day ahead of when the mail is read would keep it
// above all newer mail for good, so such a mail is dated by its arrival instead. Only a date to come counts:
// a Received header older than the Date, as in mail copied in from an archive, says nothing against it.
Instant date_of(const mime::Message& message, Instant now) {
  const std::optional<Instant> received = received_date(message);
  const mime::Header* written = message.last_header("Date");
  const std::optional<Instant> date = written ? written->date() : std::nullopt;
  if (!date) return received.value_or(now);
  return *date > now + 24h ? std::min(received.value_or(now), now) : *date;
}

// A mail names its sender once. The From headers of one that has several are kept, so that the rules can see
// whom else it claims to be from.
bool has_several_from_headers(const mime::Message& message) {
  return std::ranges::count_if(message.headers(),
                               [](const mime::Header& header) { return header.is("From"); }) > 1;
}

std::vector<Header> kept_headers(const mime::Message& message) {
  const bool keeps_senders = has_several_from_headers(message);
  std::vector<Header> kept;
  for (const mime::Header& header : message.headers()) {
    if (std::ranges::any_of(kept_header_names, [&](std::string_view name) { return header.is(name); }) ||
        (keeps_senders && header.is("From"))) {
      kept.emplace_back(header.name, text::collapse_spaces(text::to_valid_utf8(header.raw_value)));
    }
  }
  return kept;
}

std::optional<std::string> invitation_method(const mime::Message& message) {
  for (const mime::Part& part : message.parts()) {
    if (part.declared_type() == "text/calendar" || part.declared_type() == "application/ics") {
      return text::upper(part.type_parameter("method").value_or("REQUEST"));
    }
  }
  return std::nullopt;
}

EmailMessage to_record(const mime::Message& message, std::string_view account_id, std::string_view id,
                       Instant now) {
  EmailMessage email{.id = std::string(id),
                     .account_id = std::string(account_id),
                     .references = ids_in(message, "References"),
                     .from = sender_of(message),
                     .to = addresses_in(message, "To"),
                     .cc = addresses_in(message, "Cc"),
                     .date = date_of(message, now),
                     .headers = kept_headers(message),
                     .body_text = body_text(message),
                     .has_attachments = has_attachments(message)};
  if (auto ids = ids_in(message, "Message-ID"); !ids.empty()) email.message_id = ids.back();
  if (auto ids = ids_in(message, "In-Reply-To"); !ids.empty()) email.in_reply_to = ids.front();
  if (const mime::Header* subject = message.last_header("Subject")) email.subject = subject->text();
  if (auto method = invitation_method(message)) email.headers.emplace_back("X-Plivet-Invitation", *method);
  return email;
}

}  // namespace

std::optional<EmailMessage> parse_message(std::string_view raw, std::string_view account_id,
                                          std::string_view id, Instant now, bool cut) {
  const std::optional<mime::Message> message = read_message(raw, cut);
  if (!message) return std::nullopt;
  return to_record(*message, account_id, id, now);
}

std::optional<EmailMessage> parse_listing_message(std::string_view raw, std::string_view account_id,
                                                  std::string_view id, Instant now, bool cut) {
  const std::optional<mime::Message> message = read_message(raw, cut);
  if (!message) return std::nullopt;
  EmailMessage email = to_record(*message, account_id, id, now);
  email.has_attachments |= message->is_multipart_mixed();
  return email;
}

std::vector<Address> header_addresses(std::string_view raw, std::string_view header_name) {
  const std::optional<mime::Message> message = read_message(raw);
  return message ? addresses_in(*message, header_name) : std::vector<Address>();
}

std::vector<Address> header_addresses(const mime::Message& message, std::string_view header_name) {
  return addresses_in(message, header_name);
}

}  // namespace plivet::parse
