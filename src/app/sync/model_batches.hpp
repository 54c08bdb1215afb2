#pragma once

#include "ai/provider.hpp"
#include "app/sync/passage.hpp"
#include "core/email.hpp"
#include "core/preset.hpp"

namespace plivet::sync {

// A mail that only the model can sort.
struct WorkItem {
  uint32_t uid = 0;
  EmailMessage email;
  std::vector<Signal> signals;
};

struct ModelStepEnd {
  SyncProgress progress;
  bool whole_queue = true;         // false once a spent quota or a provider that is down has stopped the work
  std::vector<uint32_t> unsorted;  // the mails sent for, or left in the queue, that still have no verdict
};

// Has the model sort these mails, ten at a time and in up to three attempts each, and answers how far it got.
// A mail that three passages have failed on, while the provider answered, is not sent again unless the
// passage is forced. A spent quota stops the work and sets the report's `ai_unavailable`; a provider found
// down three times in a row stops it too, leaving the rest to the next passage.
ModelStepEnd run_model_batches(const Services& services, const Provider& provider, const Passage& passage,
                               std::vector<Preset> presets, std::vector<WorkItem> work, PassReport& report);

}  // namespace plivet::sync
