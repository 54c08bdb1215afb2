#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plivet {
using Uids = std::vector<uint32_t>;
}

namespace plivet::imap {

// The one way to put outside text in a command. CR, LF and NUL would end it, and throw a MailError.
std::string quoted_string(std::string_view text);

// The same for UTF-8, on a server that announces LITERAL+ or LITERAL-.
std::string literal_string(std::string_view text);

Uids sorted_unique(Uids uids);

// "3:5,7,9:10"
std::string uid_set(Uids uids);

}  // namespace plivet::imap
