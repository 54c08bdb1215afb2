#include "app/sync/classify_context.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/domains.hpp"
#include "core/subjects.hpp"

namespace plivet::sync {
namespace {

// How long an answer to a sent mail counts as awaited.
constexpr std::chrono::days awaited_for{30};
// In bytes. Shorter subjects ("ok", "rdv") recur by chance.
constexpr std::size_t shortest_thread_key = 4;

// What ties a mail to a conversation when no reply header does.
struct Traits {
  rules::ThreadKey thread;
  std::set<std::string> references;
  std::vector<std::string> correspondents;
  Instant date;
};

Traits traits_of(const EmailMessage& email, std::vector<std::string> correspondents) {
  return {rules::thread_key(email.subject), rules::reference_tokens(email.subject), std::move(correspondents),
          email.date};
}

std::vector<std::string> recipients_of(const EmailMessage& email) {
  auto lower = [](const Address& address) { return text::lower(address.email); };
  std::vector<std::string> recipients = mapped(email.to, lower);
  append(recipients, mapped(email.cc, lower));
  return recipients;
}

std::vector<std::string> reply_addresses_of(const EmailMessage& email) {
  std::vector<std::string> addresses{text::lower(email.from.email)};
  for (const auto& [name, value] : email.headers) {
    if (text::equals_ignore_ascii_case(name, "reply-to")) append(addresses, split_addresses(value));
  }
  return addresses;
}

bool answers(const Traits& sent, const Traits& received) {
  if (sent.date <= received.date) return false;
  const bool same_thread =
      received.thread.key.size() >= shortest_thread_key && received.thread.key == sent.thread.key;
  if (same_thread && sent.thread.forwarded) return true;
  return (same_thread || contains_any_of(sent.references, received.references)) &&
         contains_any_of(sent.correspondents, received.correspondents);
}

void learn_from_sent_mail(ClassifyContext& context, const EmailMessage& email, Instant now) {
  for (std::string& recipient : recipients_of(email)) context.contacts.insert(std::move(recipient));
  if (email.in_reply_to) context.answered_ids.insert(*email.in_reply_to);
  context.answered_ids.insert(email.references.begin(), email.references.end());
  if (!email.message_id) return;
  context.known_ids.insert(*email.message_id);
  if (email.date >= now - awaited_for) context.recent_sent_ids.insert(*email.message_id);
}

void learn_own_address(ClassifyContext& context, const std::string& address) {
  context.contacts.erase(address);
  context.own_addresses.insert(address);
  auto halves = text::split_first(address, "@");
  if (halves && !rules::is_free_mail_domain(halves->second)) context.own_domains.emplace(halves->second);
}

}  // namespace

ClassifyContext build_classify_context(std::string_view account_address,
                                       const std::vector<std::string>& own_addresses,
                                       const std::vector<EmailMessage>& sent,
                                       const std::vector<ParsedMail>& received, Instant now) {
  ClassifyContext context{.own_addresses = {own_addresses.begin(), own_addresses.end()}};
  for (const EmailMessage& email : sent) learn_from_sent_mail(context, email, now);
  learn_own_address(context, text::lower(account_address));

  const std::vector<Traits> replies =
      mapped(sent, [](const EmailMessage& email) { return traits_of(email, recipients_of(email)); });
  for (const ParsedMail& mail : received) {
    if (!mail.email.message_id) continue;
    context.known_ids.insert(*mail.email.message_id);
    const Traits traits = traits_of(mail.email, reply_addresses_of(mail.email));
    if (std::ranges::any_of(replies, [&](const Traits& reply) { return answers(reply, traits); })) {
      context.answered_ids.insert(*mail.email.message_id);
    }
  }
  return context;
}

}  // namespace plivet::sync
