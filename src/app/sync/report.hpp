#pragma once

#include <functional>

#include "base/json.hpp"

namespace plivet {

struct PassReport {
  std::size_t fetched = 0;
  std::size_t by_rules = 0;  // by the fixed rules or the sender's history
  std::size_t by_ai = 0;
  std::size_t skipped = 0;  // sorted already, or placed by the user
  std::size_t newly_answered = 0;
  std::vector<std::string> errors;            // notes and failures that did not end the passage
  std::optional<std::string> ai_unavailable;  // why the model stayed out
};
PLIVET_RECORD(PassReport, fetched, by_rules, by_ai, skipped, newly_answered, errors, ai_unavailable)

// In the order in which they come. `connect` comes once the passage holds the account's turn; `done` ends the
// model's work, not the passage.
PLIVET_ENUM(SyncStage, waiting, connect, sent, inbox, ai, done, folders)

struct SyncProgress {
  std::string account_id;
  SyncStage stage = SyncStage::connect;
  std::size_t done = 0;
  std::size_t total = 0;  // 0 for a stage that counts nothing
};
PLIVET_RECORD(SyncProgress, account_id, stage, done, total)

// Called on the passage's own thread.
using OnProgress = std::function<void(const SyncProgress&)>;

}  // namespace plivet
