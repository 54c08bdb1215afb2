#include "app/organize/reminders.hpp"

#include "app/store/accounts.hpp"
#include "app/store/reminders.hpp"
#include "base/time.hpp"

namespace plivet::organize {

void set_reminder(Store& store, const std::string& account_id, uint32_t uid,
                  const std::optional<std::string>& at) {
  if (!at) return store::delete_reminder(store, account_id, uid);
  const LocalTime time = value_or_fail(parse_time(reminder_time_pattern, *at), "date de rappel illisible");
  // Times are compared as texts, so "T9:30" must be stored as "T09:30".
  const Reminder reminder{account_id, uid, format_time(reminder_time_pattern, time)};
  // A view left open on a removed account would otherwise bring back the mail that the address, added again,
  // keeps under that UID.
  store.transaction([&] {
    store::require_account_exists(store, account_id);
    store::save_reminder(store, reminder);
  });
}

}  // namespace plivet::organize
