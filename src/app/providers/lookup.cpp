#include "app/providers/lookup.hpp"

#include "ai/fallback.hpp"
#include "app/store/secrets.hpp"
#include "app/store/settings.hpp"

namespace plivet::providers {
namespace {

std::unique_ptr<Provider> provider_or_null(const Services& services, std::string_view provider_id) {
  return best_effort([&] { return provider_by_id(services, provider_id); }).value_or(nullptr);
}

}  // namespace

std::unique_ptr<Provider> resolve_provider(const Services& services, std::string_view provider_id) {
  std::optional<std::string> fallback_id =
      store::load_assistant_settings(services.store).fallback_provider_id;
  auto backup =
      fallback_id && fallback_id != provider_id ? provider_or_null(services, *fallback_id) : nullptr;
  if (!backup) return provider_by_id(services, provider_id);

  auto primary = provider_or_null(services, provider_id);
  if (!primary) return backup;
  return std::make_unique<ai::FallbackProvider>(std::move(primary), std::move(backup));
}

std::unique_ptr<Provider> resolve_provider(const Services& services) {
  return resolve_provider(services, store::load_assistant_settings(services.store).provider_id);
}

std::unique_ptr<Provider> provider_by_id(const Services& services, std::string_view provider_id) {
  const ProviderConfig& config = require_provider(provider_id);
  return ai::build_provider(network_of(services), config,
                            store::read_secret(services.platform.keyring, store::api_key_entry(provider_id)));
}

const ProviderConfig& require_provider(std::string_view provider_id) {
  const ProviderConfig* config = ai::find_provider(provider_id);
  if (!config) fail("fournisseur inconnu : {}", provider_id);
  return *config;
}

ai::Network network_of(const Services& services) {
  return {services.http, services.clock, services.lifetime};
}

}  // namespace plivet::providers
