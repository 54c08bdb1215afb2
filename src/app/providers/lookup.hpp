#pragma once

#include "ai/catalogue.hpp"
#include "app/services/services.hpp"

// Providers are built afresh for each operation, so that a changed key or setting applies to the next one.
// Their requests end with `services.lifetime`.
namespace plivet::providers {

// The provider with the user's fallback behind it. When only one of the two can be built, that one alone;
// when neither, it fails with the reason of the one asked for.
std::unique_ptr<Provider> resolve_provider(const Services& services, std::string_view provider_id);
// The same for the provider chosen in the settings.
std::unique_ptr<Provider> resolve_provider(const Services& services);

// With its stored key, and no fallback.
std::unique_ptr<Provider> provider_by_id(const Services& services, std::string_view provider_id);

// Fails for an id that is not in the catalogue.
const ProviderConfig& require_provider(std::string_view provider_id);

ai::Network network_of(const Services& services);

}  // namespace plivet::providers
