#include "app/compose/ai_drafts.hpp"

#include "ai/reply.hpp"
#include "app/providers/lookup.hpp"
#include "app/reader/raw_message.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "app/store/reply_memory.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/parse/message.hpp"

namespace plivet::compose {
namespace {

constexpr uint32_t past_replies_of_each_kind = 3;
constexpr uint32_t inbox_mails_searched = 500;
constexpr std::size_t max_earlier_mails = 5;

// The sender wrote the subject, and the model the summary from the mail: on one line, neither can pass for
// the user's instructions that follow. Dated on the day the user saw in the list, not on that of UTC.
std::string earlier_mail_line(const MailRow& row, const TimeZone& zone) {
  std::string line =
      fmt::format("{} — {}", format_time("%d/%m/%Y", zone.to_local(row.email.date)), row.email.subject);
  return text::collapse_spaces(row.summary ? fmt::format("{} — {}", line, *row.summary) : line);
}

std::vector<std::string> earlier_mails(Store& store, const std::string& account_id, const MailRow& mail,
                                       std::string_view sender, const TimeZone& zone) {
  auto rows = filtered(store::list_mail_rows(store, account_id, inbox_folder, inbox_mails_searched),
                       [&](const MailRow& row) {
                         return row.uid != mail.uid && row.email.date < mail.email.date &&
                                text::equals_ignore_ascii_case(row.email.from.email, sender);
                       });
  keep_first(rows, max_earlier_mails);
  return mapped(rows, [&](const MailRow& row) { return earlier_mail_line(row, zone); });
}

std::optional<std::string> style_for(WritingSettings settings, std::optional<Category> category) {
  auto general = text::non_blank(settings.style);
  auto specific =
      category ? text::non_blank(settings.by_category[std::string(id_of(*category))]) : std::nullopt;
  if (general && specific) return fmt::format("{}\nFor this kind of email: {}", *general, *specific);
  return general ? general : specific;
}

// Outside the inbox, the store may hold no more than a mail's headers.
void fetch_whole_text(const Services& services, const std::string& account_id, const std::string& folder,
                      MailRow& mail) {
  std::string raw = reader::fetch_raw_message(services, account_id, folder, mail.uid);
  if (auto whole = parse::parse_message(raw, account_id, std::to_string(mail.uid), services.clock.now())) {
    mail.email.body_text = std::move(whole->body_text);
  }
}

std::string capitalized(std::string_view word) {
  std::string_view initial = text::first_chars(word, 1);
  return text::upper(initial).append(word.substr(initial.size()));
}

ReplyContext reply_context(Store& store, const std::string& account_id, const MailRow& mail,
                           const TimeZone& zone) {
  const std::string sender = text::lower(mail.email.from.email);
  return {
      .past_replies = store::past_replies(store, sender, mail.category(), past_replies_of_each_kind),
      .earlier_mails = earlier_mails(store, account_id, mail, sender, zone),
      .style = style_for(store::load_writing_settings(store), mail.category()),
  };
}

}  // namespace

std::string draft_reply(const Services& services, const std::string& account_id, uint32_t uid,
                        const std::string& provider_id, const std::optional<std::string>& instruction,
                        const std::optional<std::string>& folder, const MessageId& message_id) {
  const AccountConfig account = store::require_account(services.store, account_id);
  const uint32_t current =
      composer_mail_uid(services.store, account_id, folder, uid, message_id, reply_not_written);
  MailRow mail = store::load_stored_mail(services.store, account_id, folder, current);
  if (folder && *folder != inbox_folder)
    best_effort([&] { fetch_whole_text(services, account_id, *folder, mail); });
  return draft_reply_with(services, *providers::resolve_provider(services, provider_id), account, mail,
                          instruction);
}

std::string draft_reply_with(const Services& services, const Provider& provider, const AccountConfig& account,
                             const MailRow& mail, const std::optional<std::string>& instruction) {
  return ai::reply::generate_reply(provider, sender_display_name(account), mail.email,
                                   reply_context(services.store, account.id, mail, services.clock.zone()),
                                   mail.category(), instruction);
}

std::string sender_display_name(const AccountConfig& account) {
  if (!text::is_blank(account.label) && !text::contains(account.label, "@")) return account.label;
  auto words =
      text::tokens(local_part(account.email), [](char32_t c) { return c == '.' || c == '_' || c == '-'; });
  std::erase_if(words, [](std::string_view word) { return std::ranges::all_of(word, text::is_ascii_digit); });
  return text::join(mapped(words, capitalized), " ");
}

}  // namespace plivet::compose
