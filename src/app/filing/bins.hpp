#pragma once

#include "app/services/services.hpp"
#include "mail/imap/syntax.hpp"

// An account's two bins. `role` is "trash" or "junk".
namespace plivet::filing {

struct BinStatus {
  std::string path;
  uint32_t count = 0;
  uint32_t max_uid = 0;
  uint32_t uid_validity = 0;  // 0 when the server gives none
};
PLIVET_RECORD(BinStatus, path, count, max_uid, uid_validity)

BinStatus bin_status(const Services& services, std::string_view account_id, std::string_view role);

// Deletes mail for good, up to the `max_uid` of the status that the user was shown, so that what arrived
// since is spared, with what was kept of those that came from the inbox. Answers how many went. Given the
// status's `uid_validity`, deletes nothing if the server has renumbered the bin since: mail that came in
// meanwhile may then carry UIDs below `max_uid`.
uint32_t empty_bin(const Services& services, std::string_view account_id, std::string_view role,
                   uint32_t max_uid, std::optional<uint32_t> uid_validity);

// Mail that went to the bin from the inbox comes back with all that was known of it there. Fails when none of
// the mails is still in the bin.
uint32_t restore_to_inbox(const Services& services, std::string_view account_id, std::string_view role,
                          const Uids& uids);

// Moves mail between two server folders, as `mailbox::move_messages_between_folders` does, except that mail
// taken out of a bin back to the inbox comes back as a restore brings it. Answers how many mails moved.
uint32_t move_between_folders(const Services& services, std::string_view account_id, std::string_view from,
                              const Uids& uids, std::string_view to);

}  // namespace plivet::filing
