#pragma once

#include "core/account.hpp"

namespace plivet::autoconfig {

// The account that an autoconfiguration document (Thunderbird's format 1.1) proposes for an address. Nothing
// unless it is XML without a DTD and names both an IMAP and an SMTP server with encryption.
std::optional<AccountConfig> read_config(std::string_view xml, std::string_view address);

// A number from 0 to 65535, which may have a plus sign.
std::optional<uint16_t> parse_uint16(std::string_view digits);

}  // namespace plivet::autoconfig
