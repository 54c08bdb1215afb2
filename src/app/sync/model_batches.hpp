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

// Has the model sort these mails, ten at a time and in up to three attempts each, and answers how far it got.
// A mail that three passages have failed on, while the provider answered, is not sent again unless the
// passage is forced. A spent quota stops the work and sets the report's `ai_unavailable`.
SyncProgress run_model_batches(const Services& services, const Provider& provider, const Passage& passage,
                               std::vector<Preset> presets, std::vector<WorkItem> work, PassReport& report);

}  // namespace plivet::sync
