#pragma once

#include "app/store/store.hpp"

namespace plivet::organize {

// For a mail of the inbox, at a local time written "2026-03-10T18:30". No time removes the reminder.
void set_reminder(Store& store, const std::string& account_id, uint32_t uid,
                  const std::optional<std::string>& at);

}  // namespace plivet::organize
