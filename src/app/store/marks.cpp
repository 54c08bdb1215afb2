#include "app/store/marks.hpp"

namespace plivet::store {

void set_message_seen(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid,
                      bool seen) {
  store.execute("UPDATE messages SET seen = ?4 WHERE account_id = ?1 AND folder = ?2 AND uid = ?3",
                account_id, folder, uid, seen);
}

void set_message_flagged(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid,
                         bool flagged) {
  store.execute("UPDATE messages SET flagged = ?4 WHERE account_id = ?1 AND folder = ?2 AND uid = ?3",
                account_id, folder, uid, flagged);
}

bool delete_message_row(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid) {
  return store
      .query_one<bool>(
          "DELETE FROM messages WHERE account_id = ?1 AND folder = ?2 AND uid = ?3 RETURNING seen = 0",
          account_id, folder, uid)
      .value_or(false);
}

}  // namespace plivet::store
