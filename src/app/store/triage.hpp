#pragma once

#include <map>

#include "app/store/mail_cache.hpp"
#include "core/classification.hpp"

namespace plivet {

// What only the language model adds to a verdict.
struct AiExtras {
  std::string summary;
  bool needs_reply = false;
  std::string model;
};

// A mail that the user sorted by hand.
struct RecentChoice {
  EmailMessage email;
  std::optional<Bucket> bucket;
  std::optional<Category> category;
};

// How many times the model has failed to sort each UID.
using AiFailures = std::map<uint32_t, uint8_t>;

}  // namespace plivet

// What sorting reads and remembers. Every UID here names a mail of the inbox.
namespace plivet::store {

// In the order given, without those that are not stored or cannot be read.
std::vector<ParsedMail> load_inbox_mails(Store& store, std::string_view account_id,
                                         const std::vector<uint32_t>& uids);

// Replaces any earlier verdict whole.
void save_triage(Store& store, std::string_view account_id, uint32_t uid, const Classification& verdict,
                 const std::optional<AiExtras>& extras, const std::vector<Signal>& signals);

bool has_verdict(Store& store, std::string_view account_id, uint32_t uid);

// Those of the `limit` mails that arrived last which have no verdict, newest first.
std::vector<uint32_t> unsorted_uids(Store& store, std::string_view account_id, uint32_t limit);

// The inbox mails that passages left to the model, or were about to give it, as they noted them. Some may
// have been sorted or have gone since.
std::vector<uint32_t> ai_owed_uids(Store& store, std::string_view account_id);
// Adds to the note, keeping of what it held only the stored mails without a verdict dated after that time.
void owe_ai_sorting(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids,
                    Instant dated_after);
// Replaces the note; with no UIDs, removes it.
void set_ai_owed(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids);

// Of these mails, those still in the inbox without a verdict and dated after that time, newest first.
std::vector<uint32_t> unsorted_among(Store& store, std::string_view account_id,
                                     const std::vector<uint32_t>& uids, Instant dated_after);

// The mails that were stored or sorted at or after that second.
std::vector<uint32_t> uids_new_since(Store& store, std::string_view account_id, Instant since);

// Lowers the verdict of a mail that the user has since answered. Answers whether it changed, which it does
// only once.
bool mark_already_answered(Store& store, std::string_view account_id, uint32_t uid);

// Whether a choice for this mail or a rule for its sender settles its place without a verdict: it sets the
// bucket, and no category, which a listing shows only on a verdict.
bool is_placed_by_user(Store& store, std::string_view account_id, uint32_t uid, std::string_view sender);

bool has_earlier_mail_from(Store& store, std::string_view account_id, std::string_view sender, uint32_t uid);

// The verdicts of the sender's last three other mails that did not fail to prove their sender, newest first;
// none if the user corrected one of them.
std::vector<Classification> sender_history(Store& store, std::string_view account_id, std::string_view sender,
                                           uint32_t uid);

// The category folder that the model chose, or that it chose none.
void save_ai_label(Store& store, std::string_view account_id, uint32_t uid,
                   const std::optional<std::string>& folder_id);
// Those of these mails that the model has been asked about, whatever it chose.
UidSet labelled_uids(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids);
// Counts these mails as asked about, keeping the label of those that have one.
void mark_labels_asked(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids);

// Of all accounts, newest first.
std::vector<RecentChoice> recent_user_choices(Store& store);
std::vector<EmailMessage> label_examples(Store& store, std::string_view folder_id);

AiFailures load_ai_failures(Store& store, std::string_view account_id);
void count_ai_failures(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids);

}  // namespace plivet::store
