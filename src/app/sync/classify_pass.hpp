#pragma once

#include "app/sync/passage.hpp"
#include "core/account.hpp"
#include "core/email.hpp"

namespace plivet::sync {

// Gives these stored mails of the inbox their verdict: by the fixed rules, else by their sender's history,
// else, if the passage allows, by the model. Mail that the user has placed is spared the last two. The caller
// holds the account's lock. Answers the mails that were left to the model and still have no verdict: all of
// them when the model did not take part, was paused or could not be reached.
std::vector<uint32_t> classify_pass(const Services& services, const AccountConfig& account,
                                    const Passage& passage, const std::vector<EmailMessage>& sent,
                                    const std::vector<uint32_t>& uids, PassReport& report);

}  // namespace plivet::sync
