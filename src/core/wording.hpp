#pragma once

#include "core/buckets.hpp"

// What the remote assistant says about the mailbox. The user names mails by their number: their position,
// from 1, in the list of keys last shown.
namespace plivet::assistant {

// The counts and the numbered digest mails, under the first line. Nothing when there is no mail.
std::optional<std::string> digest_text(std::string_view first_line, std::span<const MailSummary> mails);

// The numbered digest mails among the new ones, and how many others wait. `opening` begins the first line.
std::string new_mail_text(std::string_view opening, std::span<const MailSummary> new_mails,
                          std::span<const MailSummary> all_mails);

// What the assistant's model is told of the mailbox: the counts, and a line for each shown mail.
std::string importance_words(std::span<const MailSummary> mails, const std::vector<std::string>& shown_keys);

// Extends the shown list with the digest mails and some of the filed ones, so that no number changes.
std::vector<std::string> shown_mail_keys(std::vector<std::string> previous,
                                         std::span<const MailSummary> mails);

// The mails that have one of these keys, in the order of `mails`.
std::vector<MailSummary> find_by_key(std::span<const MailSummary> mails,
                                     const std::vector<std::string>& keys);

}  // namespace plivet::assistant
