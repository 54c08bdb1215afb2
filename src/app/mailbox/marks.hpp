#pragma once

#include "app/services/services.hpp"
#include "mail/imap/syntax.hpp"

// Each marks the stored mail, then the server's, trying again once after a passing fault. The local mark
// stays when the server fails. No folder means the inbox.
namespace plivet::mailbox {

void mark_seen(const Services& services, std::string_view account_id,
               const std::optional<std::string>& folder, uint32_t uid, bool seen);
void mark_seen_many(const Services& services, std::string_view account_id,
                    const std::optional<std::string>& folder, const Uids& uids, bool seen);
void mark_flagged(const Services& services, std::string_view account_id,
                  const std::optional<std::string>& folder, uint32_t uid, bool flagged);

}  // namespace plivet::mailbox
