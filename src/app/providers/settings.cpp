#include "app/providers/settings.hpp"

#include "app/providers/lookup.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/secrets.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"

namespace plivet::providers {

std::vector<ProviderInfo> list_providers(const Services& services) {
  return mapped(ai::catalogue(), [&](const ProviderConfig& config) {
    auto has_key = [&] {
      return store::read_secret(services.platform.keyring, store::api_key_entry(config.id)).has_value();
    };
    return ProviderInfo{config, best_effort(has_key).value_or(false)};
  });
}

void save_api_key(const Services& services, std::string_view provider_id, std::string_view key) {
  store::write_secret(services.platform.keyring, store::api_key_entry(provider_id), key);
}

Schedule default_schedule() {
  return {};
}

AssistantStatus assistant_status(const Services& services) {
  return {store::load_assistant_settings(services.store),
          {.quick_pairing = !services.maker.pairing_relay_url.empty(),
           .start_code = services.state.telegram.start_code.copy()},
          store::why_assistant_settings_unreadable(services.store)};
}

void save_assistant_settings(Store& store, const AssistantSettings& settings,
                             std::optional<bool> start_over) {
  store::update_assistant_settings(
      store,
      [&](AssistantSettings& stored) {
        std::optional<int64_t> chat = stored.telegram_chat;
        stored = settings;
        stored.telegram_chat = chat;
      },
      start_over.value_or(false) ? store::OverUnreadable::start_from_defaults
                                 : store::OverUnreadable::refuse);
}

std::string ai_provider(Store& store) {
  return store::load_assistant_settings(store).provider_id;
}

void set_ai_provider(Store& store, std::string_view provider_id) {
  require_provider(provider_id);
  store::update_assistant_settings(store,
                                   [&](AssistantSettings& stored) { stored.provider_id = provider_id; });
}

std::optional<std::string> ai_fallback(Store& store) {
  return store::load_assistant_settings(store).fallback_provider_id;
}

void set_ai_fallback(Store& store, const std::optional<std::string>& provider_id) {
  if (provider_id) require_provider(*provider_id);
  store::update_assistant_settings(
      store, [&](AssistantSettings& stored) { stored.fallback_provider_id = provider_id; });
}

}  // namespace plivet::providers
