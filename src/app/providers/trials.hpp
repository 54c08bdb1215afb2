#pragma once

#include "ai/verdicts.hpp"
#include "app/services/services.hpp"
#include "core/presort.hpp"

// Tries one provider out, without its fallback, and stores nothing.
namespace plivet {

struct ClassifyResult {
  Presort presort;
  Classification classification;
  std::optional<Verdict> verdict;  // absent when the presort decided
  uint64_t elapsed_ms = 0;
};
PLIVET_RECORD(ClassifyResult, presort, classification, verdict, elapsed_ms)

namespace providers {

// Fails only when the key is missing or refused: an outage or a spent quota says nothing against it.
void test_api_key(const Services& services, std::string_view provider_id, std::string_view key);

// Sorts a mail on its own, with none of the user's rules, choices or history.
ClassifyResult classify_email(const Services& services, std::string_view provider_id,
                              const EmailMessage& email);

}  // namespace providers
}  // namespace plivet
