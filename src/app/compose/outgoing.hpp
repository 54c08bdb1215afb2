#pragma once

#include "app/services/services.hpp"
#include "core/account.hpp"
#include "core/compose.hpp"
#include "core/email.hpp"
#include "mail/smtp/message.hpp"

// From what the user wrote to a finished message.
namespace plivet::compose {

// A checked mail: it has a recipient, and its attachments are within the limit.
struct OutgoingMail {
  std::string account_id;
  std::vector<std::string> to;  // entries of parse_recipients, like `cc` and `bcc`
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::string subject;
  std::string body;
  std::vector<Attachment> attachments;
  std::optional<ForwardOf> forward;
  // The forwarded mail as it was stored when this one was written for later, without its text, so that the
  // mail that leaves forwards that one even where it has since been filed or its UID given to another.
  std::optional<EmailMessage> forwarded;
  std::optional<ForwardOf> draft;  // the server draft that this mail replaces
  std::optional<bool> signature;   // absent: as the account's settings say
  bool urgent = false;
  std::optional<ForwardOf> answers;  // the stored mail that this one answers
  std::optional<smtp::ReplyIds> reply_ids;
};

OutgoingMail check_compose(Compose mail);

// Only a draft or a forward may have no subject.
void require_subject(const OutgoingMail& mail);

// Throws, as the send would, for a recipient whose address cannot be written in the headers.
void require_writable_recipients(const OutgoingMail& mail);

// Puts the mail in the thread of the one it answers, as the store has that one; a mail no longer stored
// leaves it outside, rather than unsaved. Afterwards the mail no longer refers to it.
void absorb_answered(const Services& services, OutgoingMail& mail);

// Fetches the draft that the mail replaces, if any, and takes over what the composer does not show: its
// attachments and its place in a thread. Its Bcc is the composer's, where the user may have taken one away.
// Afterwards the mail no longer refers to it.
void absorb_draft(const Services& services, OutgoingMail& mail);

struct PreparedMail {
  AccountConfig account;
  smtp::Headers headers;
  smtp::Body body;
};

// Adds what comes from the server and the settings, and a new Message-ID.
PreparedMail prepare_outgoing(const Services& services, OutgoingMail mail);

smtp::Message build_outgoing_message(const PreparedMail& prepared);

// The headers of any mail that this account sends now, before its subject and recipients.
smtp::Headers new_headers(const AccountConfig& account, Instant now);

}  // namespace plivet::compose
