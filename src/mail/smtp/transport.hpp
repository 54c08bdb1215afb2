#pragma once

#include <span>

#include "base/deadline.hpp"
#include "core/account.hpp"
#include "mail/net/credentials.hpp"
#include "mail/net/mail_error.hpp"
#include "mail/smtp/message.hpp"

namespace plivet::smtp {

// The mail was handed over but the server's verdict never came: sending it again might deliver it twice.
class UnconfirmedSend : public MailError {
 public:
  explicit UnconfirmedSend(std::string_view cause);
  // The mail reached some of its recipients before it failed.
  UnconfirmedSend(std::string_view cause, std::span<const std::string> reached,
                  std::span<const std::string> perhaps);
};

// Submits the message on a connection of its own, to each recipient once. A server that takes fewer
// recipients in a transaction than the mail has gets the others in the next ones, so that a failure then may
// leave the mail with some of them. After any MailError but UnconfirmedSend, the mail has reached none.
void send_message(const AccountConfig& account, const Credentials& credentials, const Message& message,
                  const Deadline& deadline);

}  // namespace plivet::smtp
