#pragma once

#include "app/store/store.hpp"
#include "core/reminder.hpp"

namespace plivet::store {

// Replaces the mail's earlier reminder, shown or not.
void save_reminder(Store& store, const Reminder& reminder);
void delete_reminder(Store& store, std::string_view account_id, uint32_t uid);
// Earliest first, those already shown included.
std::vector<Reminder> list_reminders(Store& store);

}  // namespace plivet::store
