#pragma once

#include <span>

#include "core/mail_row.hpp"

namespace plivet {

// What the bucket rule and the assistant's texts need of one mail.
struct MailSummary {
  std::string key;     // "ACCOUNT|UID"
  std::string sender;  // the display name, else the address
  std::string subject;
  std::optional<std::string> summary;
  bool needs_reply = false;
  bool answered = false;
  bool from_me = false;
  bool first_contact = false;
  std::optional<Importance> importance;  // absent for a mail without a verdict
  std::optional<Bucket> forced_bucket;
  std::optional<Category> category;  // without a verdict, only the one the user gave the mail
};

MailSummary mail_summary_from_row(std::string_view account_id, const MailRow& row);

namespace assistant {

// The front end applies the same rule; tests/data/bucket_cases.json holds both to it.
Bucket bucket_of(const MailSummary& mail);
Bucket bucket_of(const MailRow& row);

// The most important first, and otherwise in the order given. The pointers lead into `mails`.
std::vector<const MailSummary*> mails_in_bucket(std::span<const MailSummary> mails, Bucket bucket);
// The mails to answer, then those to check: twelve at most.
std::vector<const MailSummary*> digest_mails(std::span<const MailSummary> mails);

}  // namespace assistant
}  // namespace plivet
