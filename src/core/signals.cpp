#include "core/signals.hpp"

#include <set>

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/conditions.hpp"
#include "core/domains.hpp"

namespace plivet::rules {
namespace {

constexpr std::string_view no_reply_markers[] = {"noreply",    "no-reply",        "no_reply",
                                                 "donotreply", "ne-pas-repondre", "notifications"};
constexpr std::string_view no_reply_words[] = {"noreply",      "donotreply",   "nepasrepondre",
                                               "notification", "mailerdaemon", "postmaster"};

// Empty when the header is missing.
std::string lower_header(const EmailMessage& email, std::string_view name) {
  return text::lower(email.header(name).value_or(""));
}

std::string sender_local_part(const EmailMessage& email) {
  return text::lower(local_part(email.from.email));
}

// The server that checked a mail with two From headers may have checked the other sender: what it found says
// nothing of the one that the mail is shown and sorted as from.
bool names_several_senders(const EmailMessage& email) {
  std::set<std::string> senders;
  for (const auto& [name, value] : email.headers) {
    if (!text::equals_ignore_ascii_case(name, "From")) continue;
    for (std::string& address : split_addresses(value)) senders.insert(std::move(address));
  }
  return senders.size() > 1;
}

bool failed_authentication(const EmailMessage& email) {
  if (names_several_senders(email)) return true;
  auto header = email.header("Authentication-Results");
  if (!header) return false;
  std::string results = text::lower(*header);
  auto says = [&](std::string_view result) { return text::contains(results, result); };

  if (says("dmarc=fail")) return true;
  if (says("spf=fail") && (says("dkim=fail") || !says("dkim=pass"))) return true;
  // A bank always authenticates its mail, so no proof at all is a failure too.
  return is_protected_brand_domain(email_domain(email.from.email)) &&
         !text::contains_any(results, {"spf=pass", "dkim=pass", "dmarc=pass"});
}

bool is_bulk(const EmailMessage& email) {
  std::string precedence = lower_header(email, "Precedence");
  return email.header("List-Unsubscribe") || email.header("List-Id") || precedence == "bulk" ||
         precedence == "list";
}

// The words count where a token starts, whatever splits them: "do.not.reply", but not "mynotification".
bool is_no_reply_sender(const EmailMessage& email) {
  if (text::contains_any(sender_local_part(email), no_reply_markers)) return true;
  std::vector<std::string> tokens = local_part_tokens(email);
  std::string joined = text::join(tokens, "");
  std::string_view rest = joined;
  for (const std::string& token : tokens) {
    if (std::ranges::any_of(no_reply_words, [&](std::string_view word) { return rest.starts_with(word); })) {
      return true;
    }
    rest.remove_prefix(token.size());
  }
  return false;
}

bool is_report(const EmailMessage& email) {
  return lower_header(email, "Content-Type").starts_with("multipart/report");
}

bool is_read_receipt(const EmailMessage& email) {
  return text::contains(lower_header(email, "Content-Type"), "disposition-notification");
}

bool is_from_mail_system(const EmailMessage& email) {
  std::string sender = sender_local_part(email);
  return sender == "mailer-daemon" || sender == "postmaster";
}

bool has_autoresponder_mark(const EmailMessage& email) {
  return email.header("X-Autoreply") || email.header("X-Autorespond") ||
         text::trim(lower_header(email, "Precedence")) == "auto_reply";
}

bool is_auto_generated(const EmailMessage& email) {
  auto submitted = email.header("Auto-Submitted");
  return (submitted && !text::equals_ignore_ascii_case(text::trim(*submitted), "no")) || is_report(email) ||
         has_autoresponder_mark(email) || is_from_mail_system(email);
}

bool is_calendar_invite(const EmailMessage& email) {
  return text::contains(lower_header(email, "Content-Type"), "text/calendar") ||
         email.header("X-Plivet-Invitation") ||
         text::starts_with_ignore_ascii_case(email.subject, "invitation");
}

Signal sender_signal(const EmailMessage& email, const ClassifyContext& context) {
  std::string sender = text::lower(email.from.email);
  if (context.own_addresses.contains(sender)) return Signal::from_self;
  return context.contacts.contains(sender) ? Signal::known_contact : Signal::unknown_sender;
}

bool refers_to(const EmailMessage& email, const ClassifyContext::Set& ids) {
  return (email.in_reply_to && ids.contains(*email.in_reply_to)) ||
         std::ranges::any_of(email.references, [&](const std::string& id) { return ids.contains(id); });
}

}  // namespace

std::vector<Signal> find_signals(const EmailMessage& email, const ClassifyContext& context) {
  bool auto_generated = is_auto_generated(email);
  bool answers_user = refers_to(email, context.recent_sent_ids);
  // An absence notice is not the reply that the user is waiting for.
  bool awaited = answers_user && !auto_generated;

  const std::pair<Signal, bool> findings[] = {
      {Signal::authentication_failed, failed_authentication(email)},
      {Signal::impersonation, impersonation(email).has_value()},
      {Signal::bulk_mail, is_bulk(email)},
      {Signal::no_reply_sender, is_no_reply_sender(email)},
      {Signal::auto_generated, auto_generated},
      {sender_signal(email, context), true},
      {Signal::already_answered, email.message_id && context.answered_ids.contains(*email.message_id)},
      {Signal::reply_to_awaited, awaited},
      {Signal::thread_continuation, !awaited && (answers_user || refers_to(email, context.known_ids))},
      {Signal::same_organisation, context.own_domains.contains(text::lower(email_domain(email.from.email)))},
      {Signal::calendar_invite, is_calendar_invite(email)},
      {Signal::has_attachments, email.has_attachments},
  };
  std::vector<Signal> signals;
  for (auto [signal, holds] : findings) {
    if (holds) signals.push_back(signal);
  }
  return signals;
}

bool is_automated(const std::vector<Signal>& signals) {
  return contains_any_of(signals,
                         std::array{Signal::no_reply_sender, Signal::bulk_mail, Signal::auto_generated});
}

bool is_non_delivery_report(const EmailMessage& email) {
  return (is_report(email) && !is_read_receipt(email)) || is_from_mail_system(email);
}

bool is_automatic_reply(const EmailMessage& email) {
  return text::trim(lower_header(email, "Auto-Submitted")).starts_with("auto-replied") ||
         is_read_receipt(email) || has_autoresponder_mark(email);
}

std::vector<std::string> local_part_tokens(const EmailMessage& email) {
  std::string sender = sender_local_part(email);
  auto tokens = text::tokens(sender, [](char32_t c) { return c == '+' || c == '-' || c == '.' || c == '_'; });
  return {tokens.begin(), tokens.end()};
}

}  // namespace plivet::rules
