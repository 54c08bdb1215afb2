#pragma once

#include "core/account.hpp"
#include "mail/imap/session.hpp"
#include "mail/net/credentials.hpp"

namespace plivet::imap {

// Connects, secures the connection and signs in, within 20 s. A provider that calls itself unavailable is
// tried again after 2 s, then after 5 s. The deadline bounds all of this and then governs the session.
ImapSession connect_with_timeout(const AccountConfig& account, const Credentials& credentials,
                                 const Deadline& deadline);

}  // namespace plivet::imap
