#pragma once

#include "mail/imap/session.hpp"

namespace plivet::imap {

// The mails of the open folder that hold every word of what the user typed, ascending. Gmail reads the query
// in its own syntax. A server that cannot search in UTF-8 is asked for the words without their accents.
Uids search_text(ImapSession& session, std::string_view query, bool gmail);

}  // namespace plivet::imap
