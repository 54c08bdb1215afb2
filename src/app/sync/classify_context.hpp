#pragma once

#include "app/store/mail_cache.hpp"
#include "core/signals.hpp"

namespace plivet::sync {

// What the user's own mail tells about the received mails being sorted. `own_addresses` are in lower case.
ClassifyContext build_classify_context(std::string_view account_address,
                                       const std::vector<std::string>& own_addresses,
                                       const std::vector<EmailMessage>& sent,
                                       const std::vector<ParsedMail>& received, Instant now);

}  // namespace plivet::sync
