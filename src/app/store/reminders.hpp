#pragma once

#include "app/store/store.hpp"
#include "core/reminder.hpp"

namespace plivet::store {

// Replaces the mail's earlier reminder, shown or not.
void save_reminder(Store& store, const Reminder& reminder);
void delete_reminder(Store& store, std::string_view account_id, uint32_t uid);
// Answers false if the user has moved or removed the reminder since it was read.
bool mark_reminder_sent(Store& store, const Reminder& reminder);
// Earliest first, those already shown included. Those that a renumbered inbox has set aside wait unlisted.
std::vector<Reminder> list_reminders(Store& store);

}  // namespace plivet::store
