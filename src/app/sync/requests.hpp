#pragma once

#include "app/services/services.hpp"
#include "app/sync/report.hpp"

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

}  // namespace plivet::sync
