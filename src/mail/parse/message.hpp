#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time.hpp"
#include "core/email.hpp"
#include "mail/mime/message.hpp"

namespace plivet::parse {

// Reads a whole mail, its header block alone, or that block and the start of the body. Answers nothing only
// for bytes that are no mail. `now` dates a mail that carries no readable date, and stands for the arrival of
// one that no Received header dates. `cut` says that the body stops where a fetch limit cut it, perhaps
// inside a character.
std::optional<EmailMessage> parse_message(std::string_view raw, std::string_view account_id,
                                          std::string_view id, Instant now, bool cut = false);

// For previews, which often end before the attachments: a multipart/mixed mail is taken to have some.
std::optional<EmailMessage> parse_listing_message(std::string_view raw, std::string_view account_id,
                                                  std::string_view id, Instant now, bool cut = false);

// The addresses of the last header of this name, for the headers that EmailMessage leaves out (Bcc).
std::vector<Address> header_addresses(std::string_view raw, std::string_view header_name);
std::vector<Address> header_addresses(const mime::Message& message, std::string_view header_name);

}  // namespace plivet::parse
