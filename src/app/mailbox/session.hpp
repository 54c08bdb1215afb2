#pragma once

#include "app/services/services.hpp"
#include "mail/imap/connect.hpp"

namespace plivet::auth {

// The stored password, or a fresh access token. The failure of an account whose sign-in must be redone holds
// "reconnecte ce compte", which the page looks for.
Credentials account_credentials(const Services& services, const AccountConfig& account);

}  // namespace plivet::auth

namespace plivet::mailbox {

// Everything in this layer stops at `services.lifetime`. To bound an operation, pass `services.within(180s)`.

struct AccountSession {
  AccountConfig account;
  ImapSession session;
};

// Signs in to a stored account, connecting once more after a time-out.
AccountSession open_account_session(const Services& services, std::string_view account_id);

}  // namespace plivet::mailbox
