#pragma once

#include "app/store/setting_keys.hpp"
#include "app/store/store.hpp"
#include "core/assistant_settings.hpp"

// Settings are JSON values under a key. None is cached, since another process may write it.
namespace plivet::store {

// Why stored settings do not read, in the user's words: the reader's would be English and may quote them.
inline constexpr std::string_view damaged_settings = "leur enregistrement est incomplet ou abîmé";

std::optional<std::string> setting_json(Store& store, std::string_view key);
void set_setting_json(Store& store, std::string_view key, std::string_view json);
// For a value that has lost its meaning, readable or not.
void delete_setting(Store& store, std::string_view key);
// Adds the text to those kept under `keys::unreadable(key)`, which nothing reads: they are there to be
// mended.
void keep_aside(Store& store, std::string_view key, std::string_view json);

// Nothing when it was never written or does not read as a T. For callers that go on to write: a failure of
// the database is thrown, lest they take it for an absence.
template <class T>
std::optional<T> read_setting(Store& store, std::string_view key) {
  std::optional<std::string> json = setting_json(store, key);
  return json ? json::try_read<T>(*json) : std::nullopt;
}

// Never fails: whatever goes wrong, the caller's default applies.
template <class T>
std::optional<T> get_setting(Store& store, std::string_view key) {
  return best_effort([&] { return read_setting<T>(store, key); }).value_or(std::nullopt);
}

// A stored value that does not read as a T, left by a damaged file or another version, reads as absent, so
// whoever writes next would lose it: it is kept aside first.
template <class T>
void keep_aside_unless_readable(Store& store, std::string_view key) {
  std::optional<std::string> stored = setting_json(store, key);
  if (stored && !json::try_read<T>(*stored)) keep_aside(store, key, *stored);
}

template <class T>
void set_setting(Store& store, std::string_view key, const T& value) {
  const std::string json = json::write(value);
  // A text written from a view reads back as a string.
  using Stored = std::conditional_t<std::is_convertible_v<T, std::string_view>, std::string, T>;
  store.transaction([&] {
    keep_aside_unless_readable<Stored>(store, key);
    set_setting_json(store, key, json);
  });
}

// Calls `change(T&)` on the value, or on T{} when there is none or it does not read, and saves it, in one
// transaction.
template <class T, class Change>
T update_setting(Store& store, std::string_view key, Change change) {
  return store.transaction([&] {
    T value = read_setting<T>(store, key).value_or(T{});
    change(value);
    set_setting(store, key, value);
    return value;
  });
}

// Every flag is off until it is set.
inline bool get_bool_setting(Store& store, std::string_view key) {
  return get_setting<bool>(store, key).value_or(false);
}

inline std::optional<std::string> get_text_setting(Store& store, std::string_view key) {
  return get_setting<std::string>(store, key);
}

// The defaults, unless the whole record is readable.
AssistantSettings load_assistant_settings(Store& store);
// Why the stored record does not read, in the user's words; nothing when it reads or was never written.
std::optional<std::string> why_assistant_settings_unreadable(Store& store);

enum class OverUnreadable { refuse, start_from_defaults };
// Saves a change of some fields, without losing what another writer does to the others. Fails, writing
// nothing, when the stored record does not read, unless told to apply the change to the defaults in its
// place.
AssistantSettings update_assistant_settings(Store& store,
                                            const std::function<void(AssistantSettings&)>& change,
                                            OverUnreadable over_unreadable = OverUnreadable::refuse);

// Takes the Telegram chat out of the stored record, even out of one that does not read, whose rest is left as
// it is for the user to redo.
void forget_telegram_chat(Store& store);

}  // namespace plivet::store
