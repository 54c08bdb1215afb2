#pragma once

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
};

// Submits the message on a connection of its own, to all its recipients or to none. After any MailError but
// UnconfirmedSend, the mail has not left.
void send_message(const AccountConfig& account, const Credentials& credentials, const Message& message,
                  const Deadline& deadline);

}  // namespace plivet::smtp
