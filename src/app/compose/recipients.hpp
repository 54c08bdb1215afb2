#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/services/services.hpp"
#include "core/email.hpp"

namespace plivet::compose {

// Cuts what the user typed at line breaks, commas and semicolons. Each entry stays as written: an address,
// or a name and an address in angle brackets. Fails on the first that is neither.
std::vector<std::string> parse_recipients(std::string_view typed);

// Checks bare addresses, dropping the blank and the repeated ones.
std::vector<std::string> parse_address_list(const std::vector<std::string>& addresses);

// Equal for the spellings that reach one mailbox. Only for comparing: it is never sent.
std::string canonical_address(std::string_view address);

struct Copies {
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
};

// Whom a reply to all copies: the mail's recipients, except the user, whoever receives the reply itself and
// the addresses that cannot be written.
std::vector<std::string> reply_all_cc(Store& store, const EmailMessage& mail);

// Adds the user's own copies, checked, to `base`. Nobody is copied twice.
Copies merge_copies(std::vector<std::string> base, const std::vector<std::string>& cc,
                    const std::vector<std::string>& bcc);

// The three lists in one line, for the user to read.
std::string recipients_text(const std::vector<std::string>& to, const std::vector<std::string>& cc,
                            const std::vector<std::string>& bcc);

}  // namespace plivet::compose
