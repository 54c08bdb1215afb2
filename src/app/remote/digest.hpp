#pragma once

#include "app/services/remote_state.hpp"
#include "app/services/services.hpp"
#include "core/buckets.hpp"

namespace plivet::remote {

// The mails of every inbox that are sorted or that the user placed: the 50 newest and the unseen ones.
std::vector<MailSummary> inbox_summaries(Store& store);

// The account's inbox mails that were stored or sorted at or after that second, newest first.
std::vector<MailRow> new_since(Store& store, std::string_view account_id, Instant since);

// Fetches and sorts every account with the model, and answers what is new since the pass before. An account
// that fails is left out; when they all do, so does the pass, and the next one covers the same time again.
std::vector<MailRef> assistant_pass(const Services& services);

// Runs a pass and tells the linked chat, if any, of the new mails that need the user. Answers that text, or
// nothing when there is none.
std::optional<std::string> digest(const Services& services);

}  // namespace plivet::remote
