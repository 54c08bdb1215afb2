#pragma once

#include "app/compose/outgoing.hpp"

// A mail is sent once the server has accepted it: whatever fails after that is logged, never thrown.
namespace plivet::compose {

// Answers the recipients as soon as the mail has left. The copy to Sent, the removal of the replaced draft
// and the event `mail-filed` follow in the background.
std::string compose_send(const Services& services, Compose mail);

// Sends, and waits for the copy to Sent. The replaced draft is left to the caller.
void send_mail_with_copy(const Services& services, OutgoingMail mail);

// Only sends. Answers the message as it was built.
smtp::Message send_prepared(const Services& services, const PreparedMail& prepared);

// Puts the mail in the Sent folder unless the server did so itself, then reads that folder back.
void copy_to_sent(const Services& services, const std::string& account_id, std::string_view bytes,
                  const std::string& message_id);

// Tells the page to reload this account's mail.
void emit_mail_filed(const Services& services, const std::string& account_id);

}  // namespace plivet::compose
