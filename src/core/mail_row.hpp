#pragma once

#include "core/classification.hpp"
#include "core/email.hpp"

namespace plivet {

// What the user decided by hand for one mail.
struct Choice {
  std::optional<Bucket> bucket;
  std::optional<Category> category;
  std::optional<std::string> folder_id;

  bool operator==(const Choice&) const = default;
};
PLIVET_RECORD(Choice, bucket, category, folder_id)

// `mail` is the user's choice for this mail, `old` the age of an unsorted one, and `folder` the linked server
// folder in which it lies.
PLIVET_ENUM(ForcedBy, mail, sender, preset, old, folder)
PLIVET_ENUM(FolderBy, mail, sender, preset, ai, folder)

// A listed mail: what is stored of it, with the user's decisions applied.
struct MailRow {
  uint32_t uid = 0;
  bool seen = false;
  EmailMessage email;
  std::optional<Classification> classification;
  std::optional<std::string> summary;
  bool needs_reply = false;
  std::optional<std::string> model;
  std::vector<Signal> signals;
  bool replied = false;
  bool flagged = false;
  bool starred = false;
  std::optional<Bucket> forced_bucket;
  std::optional<ForcedBy> forced_by;
  Choice choice;
  std::optional<Category> sender_category;  // that the user gave all mail of its sender
  std::optional<std::string> folder_id;     // of a local folder
  std::optional<FolderBy> folder_by;
  std::optional<std::string> preset;  // the name of the rule that applies
  bool from_me = false;
  std::optional<std::string> folder;  // on the server; absent for the inbox
  // The category that a rule on one tests: the user's for the mail or its sender, else the model's, whatever
  // the rule that applies makes of it. Not shown.
  std::optional<Category> rule_category;

  // The model's, which the listing has replaced with the user's; before the model has sorted the mail, the
  // one the user gave it or its sender.
  std::optional<Category> category() const {
    if (classification) return classification->category;
    return choice.category ? choice.category : sender_category;
  }
};
PLIVET_RECORD(MailRow, uid, seen, email, classification, summary, needs_reply, model, signals, replied,
              flagged, starred, forced_bucket, forced_by, choice, (sender_category, omit_absent), folder_id,
              folder_by, preset, from_me, (folder, omit_absent))

}  // namespace plivet
