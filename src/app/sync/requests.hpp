#pragma once

#include "app/services/services.hpp"
#include "app/sync/report.hpp"
#include "core/mail_row.hpp"

// What the page asks of sorting. Progress reaches it as events, and `limit` is brought within 1 to 500.
namespace plivet::sync {

// A passage, with the model unless the user keeps it for planned passes and does not insist.
PassReport sync_account(const Services& services, std::string account_id, std::string provider_id,
                        uint32_t limit, bool force);
// A passage without the model.
PassReport fetch_account(const Services& services, std::string account_id, std::string provider_id,
                         uint32_t limit);
// Sorts the stored mail, always with the model.
PassReport triage_account(const Services& services, std::string account_id, std::string provider_id,
                          uint32_t limit, bool force);

// Signs in and out, or fails within 20 s.
void check_account(const Services& services, std::string_view account_id);

// A category chosen without a folder also takes the mail out of the folder that the model gave it.
void set_mail_choice(Store& store, std::string_view account_id, uint32_t uid, const Choice& choice);

}  // namespace plivet::sync
