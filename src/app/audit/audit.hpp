#pragma once

#include "app/audit/report.hpp"
#include "app/services/services.hpp"

namespace plivet::audit {

// Takes stock of an account from headers alone, changing nothing on the server. On success the folder list
// that it read becomes the cached one.
AuditReport audit_mailbox(const Services& services, std::string_view account_id);

}  // namespace plivet::audit
