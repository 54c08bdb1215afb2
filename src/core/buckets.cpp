#include "core/buckets.hpp"

#include "base/lists.hpp"

namespace plivet {

MailSummary mail_summary_from_row(std::string_view account_id, const MailRow& row) {
  MailSummary mail{.key = fmt::format("{}|{}", account_id, row.uid),
                   .sender = row.email.from.shown_name(),
                   .subject = row.email.subject,
                   .summary = row.summary,
                   .needs_reply = row.needs_reply,
                   .answered = row.replied || contains(row.signals, Signal::already_answered),
                   .from_me = row.from_me,
                   .first_contact = contains(row.signals, Signal::first_contact),
                   .forced_bucket = row.forced_bucket,
                   .category = row.category()};
  if (row.classification) mail.importance = row.classification->importance;
  return mail;
}

namespace assistant {
namespace {

constexpr std::size_t digest_size = 12;

// These call for a reply whatever the model thought of that.
constexpr Category reply_categories[] = {Category::quote_request,
                                         Category::collaboration,
                                         Category::customer_support,
                                         Category::follow_up_reminder,
                                         Category::expected_reply,
                                         Category::meeting,
                                         Category::press};

Bucket bucket_by_verdict(const MailSummary& mail) {
  if (!mail.category || !mail.importance) return Bucket::check;
  if (mail.category == Category::spam) return Bucket::spam;
  if (mail.answered || mail.from_me || mail.importance == Importance::low) return Bucket::filed;

  bool asks_for_reply = mail.needs_reply || contains(reply_categories, *mail.category);
  bool selling = mail.category == Category::newsletter || mail.category == Category::cold_outreach;
  if (asks_for_reply && !selling) return Bucket::answer;
  return mail.importance == Importance::normal ? Bucket::filed : Bucket::check;
}

// A stranger's first mail may be a new client's, so it is never put out of sight.
bool may_be_new_client(const MailSummary& mail) {
  return mail.first_contact && !mail.answered && mail.category != Category::newsletter &&
         mail.category != Category::notification;
}

}  // namespace

Bucket bucket_of(const MailSummary& mail) {
  if (mail.forced_bucket) return *mail.forced_bucket;
  Bucket bucket = bucket_by_verdict(mail);
  return bucket != Bucket::answer && may_be_new_client(mail) ? Bucket::check : bucket;
}

Bucket bucket_of(const MailRow& row) {
  return bucket_of(mail_summary_from_row(row.email.account_id, row));
}

std::vector<const MailSummary*> mails_in_bucket(std::span<const MailSummary> mails, Bucket bucket) {
  std::vector<const MailSummary*> found;
  for (const MailSummary& mail : mails) {
    if (bucket_of(mail) == bucket) found.push_back(&mail);
  }
  std::ranges::stable_sort(found, std::greater(), &MailSummary::importance);
  return found;
}

std::vector<const MailSummary*> digest_mails(std::span<const MailSummary> mails) {
  std::vector<const MailSummary*> digest = mails_in_bucket(mails, Bucket::answer);
  append(digest, mails_in_bucket(mails, Bucket::check));
  keep_first(digest, digest_size);
  return digest;
}

}  // namespace assistant
}  // namespace plivet
