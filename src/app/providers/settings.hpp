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

// What the page needs in order to offer a way of linking a bot.
struct TelegramStatus {
  bool quick_pairing = false;             // this build knows a pairing relay
  std::optional<std::string> start_code;  // for the link to the bot, while a manual linking waits
};
PLIVET_RECORD(TelegramStatus, quick_pairing, start_code)

struct AssistantStatus {
  AssistantSettings settings;
  TelegramStatus telegram;
  // Why the stored record does not read; `settings` are then the defaults.
  std::optional<std::string> unreadable;
};
PLIVET_RECORD(AssistantStatus, settings, telegram, (unreadable, omit_absent))

namespace providers {

std::vector<ProviderInfo> list_providers(const Services& services);
// A blank key deletes the stored one.
void save_api_key(const Services& services, std::string_view provider_id, std::string_view key);

Schedule default_schedule();
AssistantStatus assistant_status(const Services& services);
// Keeps the stored Telegram chat, which only pairing may change. A stored record that does not read is
// refused, unless `start_over` is set: it is then replaced, and the Telegram link it held is lost.
void save_assistant_settings(Store& store, const AssistantSettings& settings, std::optional<bool> start_over);

std::string ai_provider(Store& store);
void set_ai_provider(Store& store, std::string_view provider_id);
std::optional<std::string> ai_fallback(Store& store);
void set_ai_fallback(Store& store, const std::optional<std::string>& provider_id);

}  // namespace providers
}  // namespace plivet
