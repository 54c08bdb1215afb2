#include "app/bridge/command_table.hpp"
#include "app/presets/presets.hpp"
#include "app/providers/hardware.hpp"
#include "app/providers/settings.hpp"
#include "app/providers/trials.hpp"
#include "app/store/presets.hpp"
#include "app/store/reply_memory.hpp"

namespace plivet::bridge {

Commands ai_commands() {
  return {
      command("list_providers", Sync, providers::list_providers),
      command("save_api_key", Sync, providers::save_api_key, "providerId", "apiKey"),
      command("test_api_key", Async, providers::test_api_key, "providerId", "apiKey"),
      command("ai_provider", Sync, providers::ai_provider),
      command("set_ai_provider", Sync, providers::set_ai_provider, "providerId"),
      command("ai_fallback", Sync, providers::ai_fallback),
      command("set_ai_fallback", Sync, providers::set_ai_fallback, "providerId"),
      command("classify_email", Async, providers::classify_email, "providerId", "email"),
      command("hardware_info", Async, providers::hardware_info),

      command("default_schedule", Sync, providers::default_schedule),
      command("assistant_status", Sync, providers::assistant_status),
      command("save_assistant_settings", Sync, providers::save_assistant_settings, "settings", "startOver"),

      command("list_presets", Sync, presets::list_presets),
      command("suggest_preset", Async, presets::suggest_preset, "sentence", "accountId", "uid", "providerId"),
      command("create_preset", Sync, presets::create_preset, "draft"),
      command("save_preset", Sync, store::save_preset, "preset"),
      command("delete_preset", Sync, store::delete_preset, "id"),

      command("list_reply_memory", Sync, store::list_reply_memory),
      command("forget_reply", Sync, store::forget_reply, "id"),
  };
}

}  // namespace plivet::bridge
