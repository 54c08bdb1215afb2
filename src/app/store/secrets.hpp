#pragma once

#include "platform/platform.hpp"

// Secrets live in the user's keyring, and never in the database or a file.
namespace plivet::store {

std::string password_entry(std::string_view account_id);
std::string refresh_token_entry(std::string_view account_id);
std::string api_key_entry(std::string_view provider_id);
inline constexpr const char* telegram_token_entry = "telegram:token";

// Nothing means that none was saved; a keyring that is locked or missing fails. An entry left by the earlier
// product is moved over when it is first read.
std::optional<std::string> read_secret(platform::Keyring& keyring, const std::string& entry);

// Saves the value trimmed. A blank one deletes the entry.
void write_secret(platform::Keyring& keyring, const std::string& entry, std::string_view value);

// The same, only while the entry still holds `expected`, for a writer that must not replace what another has
// saved since it read. Answers whether it wrote. The keyring cannot do both in one step: a write that comes
// between the two is not seen.
bool replace_secret(platform::Keyring& keyring, const std::string& entry, std::string_view expected,
                    std::string_view value);

}  // namespace plivet::store
