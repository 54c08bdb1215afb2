#pragma once

#include "core/classification.hpp"

namespace plivet {

// A reply that is prepared but not sent. There is at most one for each mail of an inbox.
struct ReplyDraft {
  std::string account_id;
  uint32_t uid = 0;
  std::string body;
  std::optional<std::string> ai_draft;     // the model's proposal that the text started from
  std::optional<std::string> instruction;  // what the model was asked
  std::vector<std::string> attachments;    // paths of local files
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::string updated_at;
  // The composer's choices for the reply; absent: its defaults, as for a draft that no composer wrote.
  std::optional<bool> reply_all;
  std::optional<bool> signature;
};
PLIVET_RECORD(ReplyDraft, account_id, uid, body, ai_draft, instruction, attachments, cc, bcc, updated_at,
              reply_all, signature)

// How the user wants replies written.
struct WritingSettings {
  std::string style;
  std::map<std::string, std::string> by_category;  // keyed by category id
};
PLIVET_RECORD(WritingSettings, (style, defaulted), (by_category, defaulted))

// A reply that the user sent earlier, from which the model learns.
struct PastReply {
  std::string subject;  // of the mail that was answered
  std::string sent;
  std::optional<std::string> instruction;
  bool same_sender = false;  // as the mail being answered now
  bool corrected = false;    // the user changed the model's draft before sending it
  std::optional<Category> category;
};

// What a reply's prompt needs besides the mail itself. The lists have the most recent first.
struct ReplyContext {
  std::vector<PastReply> past_replies;
  std::vector<std::string> earlier_mails;  // one line each
  std::optional<std::string> style;
};

}  // namespace plivet
