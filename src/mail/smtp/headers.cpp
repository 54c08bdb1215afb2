#include "mail/smtp/headers.hpp"

#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/mime/message.hpp"

namespace plivet::smtp {
namespace {

std::string with_prefix(std::string_view subject, std::string_view prefix,
                        std::initializer_list<std::string_view> equivalents) {
  subject = text::trim(subject);
  // « Ré: » from a system that writes the accent as a mark after the « e » is the same prefix.
  std::string lower = text::lower_composed(subject);
  bool has_one =
      std::ranges::any_of(equivalents, [&](std::string_view known) { return lower.starts_with(known); });
  return fmt::format("{}{}", has_one ? "" : prefix, subject);
}

}  // namespace

std::string reply_recipient(const EmailMessage& mail) {
  if (auto reply_to = mail.header("Reply-To")) {
    for (const mime::Mailbox& mailbox : mime::Header{"Reply-To", *reply_to}.mailboxes()) {
      if (text::contains(mailbox.address, "@")) return mailbox.address;
    }
  }
  return mail.from.email;
}

std::string reply_subject(std::string_view subject) {
  return with_prefix(subject, "Re: ", {"re:", "re :", "ré:", "ré :", "aw:", "sv:"});
}

std::string forward_subject(std::string_view subject) {
  return with_prefix(subject, "Fwd: ", {"fwd:", "fw:", "tr:", "tr :", "wg:"});
}

std::optional<ReplyIds> reply_ids(const EmailMessage& answered) {
  if (!answered.message_id) return std::nullopt;
  ReplyIds ids{.in_reply_to = *answered.message_id, .references = answered.references};
  if (ids.references.empty() && answered.in_reply_to) ids.references.push_back(*answered.in_reply_to);
  ids.references.push_back(*answered.message_id);
  return ids;
}

std::string new_message_id(std::string_view sender_address, Instant now) {
  auto halves = text::split_last(sender_address, "@");
  std::string_view domain = halves && !halves->second.empty() ? halves->second : "plivet.local";
  auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(now).time_since_epoch().count();
  return fmt::format("<{}.{}@{}>", milliseconds, hex_encode(random_bytes(12)), domain);
}

std::string forward_block(const EmailMessage& forwarded, const TimeZone& zone) {
  return fmt::format("{}\nDe : {}\nDate : {}\nObjet : {}\nÀ : {}\n\n{}", forward_heading,
                     forwarded.from.readable(), format_time("%d/%m/%Y %H:%M", zone.to_local(forwarded.date)),
                     forwarded.subject, text::join(mapped(forwarded.to, &Address::email), ", "),
                     forwarded.body_text);
}

}  // namespace plivet::smtp
