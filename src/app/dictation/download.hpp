#pragma once

#include "app/services/services.hpp"

namespace plivet::dictation {

struct DictationProgress {
  uint64_t done = 0;
  uint64_t total = 0;
};
PLIVET_RECORD(DictationProgress, done, total)

// Streams a file to disk, adding to the progress and emitting it. The destination appears only once the
// SHA-256 digest has been checked.
void download_verified(const Services& services, const std::string& url, const fs::path& destination,
                       std::string_view sha256, DictationProgress& progress);

}  // namespace plivet::dictation
