#pragma once

#include <optional>
#include <string>
#include <string_view>

// Guesses the name to put on outgoing mail when the user gave none.
namespace plivet {

// The signature's first line, if it looks like a person's name.
std::optional<std::string> signature_name(std::string_view signature);

// Whether the address is a function's, like info@ or support@, rather than a person's.
bool is_role_address(std::string_view address);

// "Marie Dupont" for marie.dupont@; nothing unless the address spells at least two words.
std::optional<std::string> name_from_address(std::string_view address);

}  // namespace plivet
