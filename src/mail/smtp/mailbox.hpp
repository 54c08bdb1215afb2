#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plivet::smtp {

// A sender or a recipient. The address is checked ASCII, fit for a header and for an SMTP command.
struct Mailbox {
  std::optional<std::string> name;
  std::string address;
};

// Whether a bare address could be written in a header and an SMTP command.
bool is_usable_address(std::string_view address);

// Both throw MailError for an address that cannot be used.
Mailbox sender_mailbox(std::optional<std::string> name, std::string_view address);
// Reads "address" or "Name <address>", the name quoted or not.
Mailbox parse_mailbox(std::string_view entry);

}  // namespace plivet::smtp
