#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/time.hpp"
#include "mail/parse/attachments.hpp"
#include "mail/smtp/mailbox.hpp"

namespace plivet::smtp {

// What ties a mail to the one it answers. The ids have no angle brackets.
struct ReplyIds {
  std::string in_reply_to;
  std::vector<std::string> references;
};

struct Headers {
  Mailbox from;
  std::vector<Mailbox> to;
  std::vector<Mailbox> cc;
  std::vector<Mailbox> bcc;
  std::string subject;
  std::string message_id;  // from new_message_id
  Instant date;
  bool urgent = false;
  std::optional<ReplyIds> reply_ids;
};

struct Signature {
  std::string html;
  std::string text;

  bool is_blank() const;
};

struct Body {
  std::string text;
  std::optional<Signature> signature;
  std::optional<std::string> forward_block;
  std::vector<Attachment> attachments;
};

// A finished mail and its envelope. The bytes are ASCII, in lines that end with CRLF.
struct Message {
  std::string sender;
  std::vector<std::string> recipients;  // the blind ones included
  std::string message_id;
  std::string sending_form;  // never has a Bcc header
  std::string storage_form;  // the user's own copy, which keeps it
};

// No text given can add a header. Throws MailError when there is no recipient.
Message build_body(const Headers& headers, const Body& body);

// What the mail's plain text part says: the words, the signature once under its separator and the mail that
// it forwards.
std::string plain_text(const Body& body);

}  // namespace plivet::smtp
