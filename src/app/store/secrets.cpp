#include "app/store/secrets.hpp"

#include "app/store/identity.hpp"
#include "base/error.hpp"
#include "base/text.hpp"

namespace plivet::store {
namespace {

// What every platform's keyring can hold, in bytes of UTF-16.
constexpr std::size_t longest_secret = 2560;

std::optional<std::string> adopt_legacy_secret(platform::Keyring& keyring, const std::string& entry) {
  std::optional<std::string> value = keyring.read(legacy_app_id, entry);
  if (!value) return std::nullopt;
  write_secret(keyring, entry, *value);
  best_effort([&] { keyring.remove(legacy_app_id, entry); });
  return value;
}

}  // namespace

std::string password_entry(std::string_view account_id) {
  return fmt::format("imap:{}", account_id);
}

std::string refresh_token_entry(std::string_view account_id) {
  return fmt::format("oauth:{}", account_id);
}

std::string api_key_entry(std::string_view provider_id) {
  return fmt::format("ai:{}", provider_id);
}

std::optional<std::string> read_secret(platform::Keyring& keyring, const std::string& entry) {
  std::optional<std::string> value = keyring.read(app_id, entry);
  return value ? value : adopt_legacy_secret(keyring, entry);
}

void write_secret(platform::Keyring& keyring, const std::string& entry, std::string_view value) {
  value = text::trim(value);
  if (value.empty()) {
    // Left behind, the legacy entry would come back at the next read.
    keyring.remove(legacy_app_id, entry);
    keyring.remove(app_id, entry);
    return;
  }
  if (2 * text::utf16_length(value) > longest_secret) {
    fail("Attribute 'password encoded as UTF-16' is longer than platform limit of {} chars", longest_secret);
  }
  keyring.write(app_id, entry, std::string(value));
}

bool replace_secret(platform::Keyring& keyring, const std::string& entry, std::string_view expected,
                    std::string_view value) {
  if (keyring.read(app_id, entry) != text::trim(expected)) return false;
  write_secret(keyring, entry, value);
  return true;
}

}  // namespace plivet::store
