#pragma once

#include "app/services/services.hpp"

// A check fetches and sorts, then announces the new mails that need the user, each once in a run of the
// program. It only logs its failures.
namespace plivet::watcher {

// For an account whose server has reported new mail. It does without the model, to be quick.
void check_account_mail(const Services& services, std::string_view account_id);

// For every account that is not being fetched already. Mail dated well before `since`, the time of the check
// before, is sorted but not announced.
void check_mail(const Services& services, Instant since);

}  // namespace plivet::watcher
