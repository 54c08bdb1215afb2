#pragma once

#include "app/compose/composer_mail.hpp"
#include "app/store/reply_drafts.hpp"
#include "core/mail_row.hpp"

// What the reader does with the stored reply drafts.
namespace plivet::compose {

// Given the Message-ID, the draft goes to the composer's mail, or the write fails (composer_mail.hpp).
// A blank body deletes the draft, unless it still holds files or copies. The composer's choices, reply to all
// and the signature, go with the text: an absent one stays as stored, and choices alone begin no draft.
void store_reply_draft(Store& store, const std::string& account_id, uint32_t uid, const std::string& body,
                       const std::optional<std::string>& ai_draft,
                       const std::optional<std::string>& instruction, const MessageId& message_id = {},
                       std::optional<bool> reply_all = {}, std::optional<bool> signature = {});

void delete_reply_draft(Store& store, const std::string& account_id, uint32_t uid,
                        const MessageId& message_id = {});

// Only ever removes: a path that the draft does not hold is not added.
void keep_draft_attachments(Store& store, const std::string& account_id, uint32_t uid,
                            const std::vector<std::string>& paths, const MessageId& message_id = {});

void keep_draft_copies(Store& store, const std::string& account_id, uint32_t uid,
                       const std::vector<std::string>& cc, const std::vector<std::string>& bcc,
                       const MessageId& message_id = {});

struct DraftFile {
  std::string path;
  std::string name;
  uint64_t size = 0;
  std::string data;  // Base64
};
PLIVET_RECORD(DraftFile, path, name, size, data)

std::vector<DraftFile> reply_draft_files(Store& store, const std::string& account_id, uint32_t uid);

struct ListedReplyDraft {
  MailRow row;
  std::string body;
  std::vector<std::string> attachments;  // names, not paths
  std::string updated_at;
};
PLIVET_RECORD(ListedReplyDraft, row, body, attachments, updated_at)

// The drafts of the inbox mails that still await an answer. A draft whose mail does not read is left out,
// lest it hide the others, and kept.
std::vector<ListedReplyDraft> list_reply_drafts(Store& store);

}  // namespace plivet::compose
