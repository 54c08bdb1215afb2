#pragma once

#include <memory>

#include "ai/provider.hpp"
#include "base/http.hpp"

namespace plivet {

PLIVET_ENUM(ProviderKind, open_ai_compatible, anthropic, gemini)

struct ProviderConfig {
  std::string id;
  std::string label;
  ProviderKind kind = ProviderKind::open_ai_compatible;
  std::string base_url;
  std::vector<std::string> models;  // the first is the default
  bool requires_key = true;
};
PLIVET_RECORD(ProviderConfig, id, label, kind, base_url, models, requires_key)

namespace ai {

const std::vector<ProviderConfig>& catalogue();
// The entry with exactly this id, or null.
const ProviderConfig* find_provider(std::string_view id);

// How a provider reaches the outside.
struct Network {
  HttpClient& http;
  const Clock& clock;
  Deadline deadline;  // interrupts every request of the provider
};

// A blank key counts as none. Throws AiError when the provider needs one.
std::unique_ptr<Provider> build_provider(const Network& network, ProviderConfig config,
                                         std::optional<std::string> key);

}  // namespace ai
}  // namespace plivet
