#include "app/store/reminders.hpp"

namespace plivet::store {

void save_reminder(Store& store, const Reminder& reminder) {
  store.execute(
      "INSERT OR REPLACE INTO reminders (account_id, folder, uid, at, sent) VALUES (?1, 'INBOX', ?2, ?3, ?4)",
      reminder.account_id, reminder.uid, reminder.at, reminder.sent);
}

void delete_reminder(Store& store, std::string_view account_id, uint32_t uid) {
  store.execute("DELETE FROM reminders WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2", account_id,
                uid);
}

bool mark_reminder_sent(Store& store, const Reminder& reminder) {
  constexpr std::string_view mark =
      "UPDATE reminders SET sent = 1 WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2 AND at = ?3";
  return store.execute(mark, reminder.account_id, reminder.uid, reminder.at) > 0;
}

std::vector<Reminder> list_reminders(Store& store) {
  return store.query_readable<Reminder>(
      "SELECT account_id, uid, at, sent FROM reminders WHERE folder = 'INBOX' ORDER BY at");
}

}  // namespace plivet::store
