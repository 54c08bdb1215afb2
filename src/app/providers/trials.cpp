#include "app/providers/trials.hpp"

#include "ai/triage.hpp"
#include "app/providers/lookup.hpp"
#include "base/text.hpp"

namespace plivet::providers {

void test_api_key(const Services& services, std::string_view provider_id, std::string_view key) {
  const ProviderConfig* config = ai::find_provider(provider_id);
  if (!config) fail("fournisseur inconnu");
  // The key is tested as it will be saved.
  auto provider = ai::build_provider(network_of(services), *config, std::string(text::trim(key)));
  try {
    provider->complete({.messages = {{ChatRole::user, "Réponds juste : OK"}}, .max_tokens = 5});
  } catch (const AiError& error) {
    // The provider's own words, where it gave some.
    if (error.refuses_key()) throw Error(text::is_blank(error.body) ? error.what() : error.body);
  }
}

ClassifyResult classify_email(const Services& services, std::string_view provider_id,
                              const EmailMessage& email) {
  // The steady clock, since the wall clock may be set meanwhile.
  const auto start = std::chrono::steady_clock::now();
  ClassifyResult result{.presort = rules::presort(email, {}, {})};
  if (result.presort.decision) {
    result.classification = *result.presort.decision;
  } else {
    ai::SortedMail sorted =
        ai::classify_one(*provider_by_id(services, provider_id), {email, result.presort.signals});
    result.classification = std::move(sorted.classification);
    result.verdict = std::move(sorted.verdict);
  }
  result.elapsed_ms =
      static_cast<uint64_t>(floor<Duration>(std::chrono::steady_clock::now() - start).count());
  return result;
}

}  // namespace plivet::providers
