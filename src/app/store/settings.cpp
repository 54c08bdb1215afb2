#include "app/store/settings.hpp"

namespace plivet::store {

std::optional<std::string> setting_json(Store& store, std::string_view key) {
  return store.query_one<std::string>("SELECT value FROM settings WHERE key = ?1 AND typeof(value) = 'text'",
                                      key);
}

void set_setting_json(Store& store, std::string_view key, std::string_view json) {
  store.execute(
      "INSERT INTO settings (key, value) VALUES (?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value WHERE value IS NOT excluded.value",
      key, json);
}

void delete_setting(Store& store, std::string_view key) {
  store.execute("DELETE FROM settings WHERE key = ?1", key);
}

void keep_aside(Store& store, std::string_view key, std::string_view json) {
  const std::string aside = keys::unreadable(key);
  // As texts, since they do not read, the oldest first; a list of them that no longer reads is kept in it.
  store.execute(R"(
      INSERT INTO settings (key, value) VALUES (?1, json_array(?2))
      ON CONFLICT(key) DO UPDATE SET value = json_insert(
          COALESCE(CASE WHEN json_valid(value) THEN CASE json_type(value) WHEN 'array' THEN value END END,
                   json_array(value)),
          '$[#]', ?2))",
                aside, json);
  log_line("[réglages] « {} » ne se lit plus : gardé sous « {} »", key, aside);
}

AssistantSettings load_assistant_settings(Store& store) {
  return get_setting<AssistantSettings>(store, keys::assistant).value_or(AssistantSettings{});
}

std::optional<std::string> why_assistant_settings_unreadable(Store& store) {
  std::optional<std::string> stored =
      best_effort([&] { return setting_json(store, keys::assistant); }).value_or(std::nullopt);
  if (!stored) return std::nullopt;
  try {
    json::read<AssistantSettings>(*stored);
    return std::nullopt;
  } catch (const json::ReadError&) {
    return std::string(damaged_settings);
  }
}

AssistantSettings update_assistant_settings(Store& store,
                                            const std::function<void(AssistantSettings&)>& change,
                                            OverUnreadable over_unreadable) {
  return store.transaction([&] {
    AssistantSettings settings;
    // Saving the defaults over a record that does not read would lose the rest of it, the Telegram link too,
    // unless the user chose to start again.
    std::optional<std::string> stored = setting_json(store, keys::assistant);
    if (stored && over_unreadable == OverUnreadable::refuse) {
      try {
        settings = json::read<AssistantSettings>(*stored);
      } catch (const json::ReadError&) {
        fail("réglages de l'assistant illisibles, rien n'est enregistré : {}", damaged_settings);
      }
    } else if (stored) {
      settings = json::try_read<AssistantSettings>(*stored).value_or(AssistantSettings{});
    }
    change(settings);
    set_setting(store, keys::assistant, settings);
    return settings;
  });
}

void forget_telegram_chat(Store& store) {
  store.transaction([&] {
    if (!why_assistant_settings_unreadable(store)) {
      update_assistant_settings(store, [](AssistantSettings& settings) { settings.telegram_chat.reset(); });
      return;
    }
    store.execute(
        "UPDATE settings SET value = json_remove(value, '$.telegram_chat') WHERE key = ?1 AND "
        "json_valid(value)",
        keys::assistant);
  });
}

}  // namespace plivet::store
