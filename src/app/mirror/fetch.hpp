#pragma once

#include "app/store/mail_cache.hpp"
#include "mail/imap/session.hpp"
#include "mail/parse/message.hpp"

// Reads from the server, changing nothing there or in the store. All throw MailError.
namespace plivet::sync {

// From the server's own list, not the cached one.
std::optional<std::string> find_sent_folder(ImapSession& session);

// The window of the open folder: its `limit` newest mails, in the server's order.
std::vector<SeenState> fetch_flags(ImapSession& session, uint32_t exists, uint32_t limit);

struct NewestMails {
  std::vector<FetchedMail> mails;  // highest UID first
  std::optional<uint32_t> exists;  // how many the folder holds, if the server said
  uint32_t uid_validity = 0;       // 0 when the server gives none
};

// Opens a folder read-only and fetches its `limit` newest mails, as `Fetch::headers` or `Fetch::preview`.
NewestMails fetch_headers(ImapSession& session, std::string_view folder, uint32_t limit, imap::Fetch what);

// The mails that parse, in order, each with its UID as its id.
std::vector<ParsedMail> parse_fetched(const std::vector<FetchedMail>& mails, std::string_view account_id,
                                      Instant now,
                                      decltype(&parse::parse_message) parse_one = parse::parse_message);

// The Message-IDs of those mails that have one, in order.
std::vector<std::string> message_ids_of(const std::vector<ParsedMail>& mails);

}  // namespace plivet::sync
