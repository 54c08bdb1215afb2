#pragma once

#include "app/services/services.hpp"

namespace plivet::filing {

// A mail to take back. A move changes its UID, so it is found by its Message-ID.
struct Undone {
  std::string message_id;
  uint32_t uid = 0;  // the one it had before the move
};
PLIVET_RECORD(Undone, message_id, uid)

// Moves these mails from `folder` back to `to` (by default the inbox), with all that was known of them.
// Answers how many it found.
uint32_t undo_move(const Services& services, std::string_view account_id, std::string_view folder,
                   const std::vector<Undone>& mails, const std::optional<std::string>& to);

}  // namespace plivet::filing
