#pragma once

#include <functional>

#include "app/compose/composer_mail.hpp"
#include "app/compose/recipients.hpp"
#include "core/compose.hpp"
#include "mail/parse/attachments.hpp"

// Wherever a folder is optional, it is the inbox when absent.
namespace plivet::compose {

struct ReplyText {
  std::string body;
  // What the model proposed and was asked, for the reply memory.
  std::optional<std::string> ai_draft;
  std::optional<std::string> instruction;
  std::optional<bool> signature;  // absent: as the account's settings say
};

struct Reply {
  std::string account_id;
  std::string folder{inbox_folder};  // where the answered mail is stored
  uint32_t uid = 0;
  ReplyText text;
  Copies copies;
  std::vector<Attachment> attachments;
  // The answered mail as it was when the reply was written, for a reply that leaves after it was moved.
  std::optional<EmailMessage> answered;
};

// What a caller checks of the mail, and may complete the reply with, once the reply holds it: until it has
// left, no other reply to it can start, so what was checked still holds. A failure stops the reply.
using ReplyCheck = std::function<void(Reply&)>;

// The one road by which a reply leaves. It then marks the mail as answered, removes its reply draft, copies
// the reply to Sent and remembers it; a failure of those is only logged.
void send_reply_mail(const Services& services, Reply reply, const ReplyCheck& check = {});

using OptionalText = std::optional<std::string>;
using OptionalTexts = std::optional<std::vector<std::string>>;

// The composer's, which names its mail by `message_id` too (composer_mail.hpp).
void send_reply(const Services& services, const std::string& account_id, uint32_t uid,
                const std::string& body, const OptionalText& ai_draft, const OptionalText& instruction,
                std::optional<bool> reply_all, const std::optional<std::vector<FileIn>>& files,
                const OptionalText& folder, std::optional<bool> signature, const OptionalTexts& cc,
                const OptionalTexts& bcc, const MessageId& message_id = {});

// What the reply composer adds to the text, unchecked.
struct ReplyExtras {
  std::optional<bool> reply_all;
  std::optional<std::vector<FileIn>> files;
  OptionalTexts cc;
  OptionalTexts bcc;
};

// Decodes the files and settles the copies.
Reply check_reply(Store& store, const std::string& account_id, const OptionalText& folder, uint32_t uid,
                  ReplyText text, const ReplyExtras& extras);

// Throws, as the send would, for a recipient of the reply whose address cannot be written in the headers.
void require_writable_recipients(const EmailMessage& answered, const Copies& copies);

// Fails on a blank one.
void require_reply_body(std::string_view body);

struct ReplyPreview {
  std::string to;
  std::string subject;
  std::vector<std::string> others;  // whom a reply to all would copy
};
PLIVET_RECORD(ReplyPreview, to, subject, others)

ReplyPreview reply_preview(Store& store, const std::string& account_id, uint32_t uid,
                           const OptionalText& folder);

// Marks an inbox mail as answered, or takes the mark back, without sending anything.
void mark_handled(Store& store, const std::string& account_id, uint32_t uid, bool handled);

}  // namespace plivet::compose
