#include "app/store/scheduled_sends.hpp"

namespace plivet::store {

std::vector<ScheduledItem> list_scheduled_sends(Store& store) {
  return store.query<ScheduledItem>(R"(
      SELECT id, send_at, account_id, iif(instr(job, '"kind":"reply"'), 'reply', 'mail'),
             recipients, subject, preview, folder, uid, error
      FROM scheduled_sends ORDER BY send_at, id)");
}

bool delete_scheduled_send(Store& store, int64_t id) {
  return store.execute("DELETE FROM scheduled_sends WHERE id = ?1", id) == 1;
}

}  // namespace plivet::store
