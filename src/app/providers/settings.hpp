#pragma once

#include "ai/catalogue.hpp"
#include "app/services/services.hpp"
#include "core/assistant_settings.hpp"

namespace plivet {

struct ProviderInfo {
  ProviderConfig config;
  bool has_key = false;  // the key itself never leaves the native side
};
PLIVET_RECORD(ProviderInfo, (config, flatten), has_key)

struct AssistantStatus {
  AssistantSettings settings;
};
PLIVET_RECORD(AssistantStatus, settings)

namespace providers {

std::vector<ProviderInfo> list_providers(const Services& services);
// A blank key deletes the stored one.
void save_api_key(const Services& services, std::string_view provider_id, std::string_view key);

Schedule default_schedule();
AssistantStatus assistant_status(Store& store);
// Keeps the stored Telegram chat, which only pairing may change.
void save_assistant_settings(Store& store, const AssistantSettings& settings);

std::string ai_provider(Store& store);
void set_ai_provider(Store& store, std::string_view provider_id);
std::optional<std::string> ai_fallback(Store& store);
void set_ai_fallback(Store& store, const std::optional<std::string>& provider_id);

}  // namespace providers
}  // namespace plivet
