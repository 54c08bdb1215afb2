#pragma once

#include "app/services/services.hpp"

namespace plivet::dictation {

struct DictationProgress {
  uint64_t done = 0;
  uint64_t total = 0;
};
PLIVET_RECORD(DictationProgress, done, total)

struct ExpectedFile {
  std::string_view sha256;
  uint64_t most_bytes = 0;  // a longer body is given up as it comes, before it can fill the disk
  // The files come from servers that stream without a pause: this long without a byte is a lost connection,
  // not a slow one, and dictation would wait for it until Plivet restarts.
  std::chrono::seconds stall_limit = 30s;
  // Its share of the progress total, until the server tells how long the body is.
  uint64_t counted_bytes = 0;
};

// Streams a file to disk, adding to the progress and emitting it; done never passes the total. The
// destination appears only once the SHA-256 digest has been checked; a failure leaves nothing.
void download_verified(const Services& services, const std::string& url, const fs::path& destination,
                       const ExpectedFile& expected, DictationProgress& progress);

}  // namespace plivet::dictation
