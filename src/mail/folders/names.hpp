#pragma once

#include <string>
#include <string_view>

// Servers spell folder names in modified UTF-7 (RFC 3501, 5.1.3). Paths stay in that form everywhere: they
// are decoded only to be shown, and only names that the user types are encoded.
namespace plivet::folders {

// What cannot be decoded is kept as it is.
std::string decode_mailbox_name(std::string_view wire);
std::string encode_mailbox_name(std::string_view name);

}  // namespace plivet::folders
