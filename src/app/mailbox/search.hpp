#pragma once

#include "app/services/services.hpp"
#include "core/mail_row.hpp"

namespace plivet::mailbox {

struct SearchResult {
  std::string folder;         // the one that was searched
  std::vector<MailRow> rows;  // highest UID first
};
PLIVET_RECORD(SearchResult, folder, rows)

// Searches one folder on the server: the inbox by default, and on Gmail always the one that holds all mail.
// The newest hits are stored under the folder's search label, in place of those of the search before.
SearchResult search_server_messages(const Services& services, std::string_view account_id,
                                    const std::optional<std::string>& folder, std::string_view query,
                                    uint32_t limit);

// The same in every folder but the two bins, or only in the one that holds all mail where there is one. The
// limit is for each folder.
std::vector<SearchResult> search_whole_account(const Services& services, std::string_view account_id,
                                               std::string_view query, uint32_t limit);

}  // namespace plivet::mailbox
