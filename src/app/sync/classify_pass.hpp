#pragma once

#include "app/sync/passage.hpp"
#include "core/account.hpp"
#include "core/email.hpp"

namespace plivet::sync {

// Gives these stored mails of the inbox their verdict: by the fixed rules, else by their sender's history,
// else, if the passage allows, by the model. Mail that the user has placed is spared the last two. The caller
// holds the account's lock.
void classify_pass(const Services& services, const AccountConfig& account, const Passage& passage,
                   const std::vector<EmailMessage>& sent, const std::vector<uint32_t>& uids,
                   PassReport& report);

}  // namespace plivet::sync
