#include "app/store/scheduled_sends.hpp"

namespace plivet::store {
namespace {

constexpr std::string_view account_removed = "le compte de cet envoi a été retiré de Plivet";

}  // namespace

std::vector<ScheduledItem> list_scheduled_sends(Store& store) {
  return store.query<ScheduledItem>(R"(
      SELECT id, send_at, account_id, iif(instr(job, '"kind":"reply"'), 'reply', 'mail'),
             recipients, subject, preview, folder, uid, error, attempts >= ?1
      FROM scheduled_sends ORDER BY send_at, id)",
                                    most_send_attempts);
}

bool delete_scheduled_send(Store& store, int64_t id) {
  return store.execute("DELETE FROM scheduled_sends WHERE id = ?1", id) == 1;
}

void insert_scheduled_send(Store& store, const ScheduledItem& item, std::string_view job, Planner planner) {
  store.execute(R"(
      INSERT INTO scheduled_sends (account_id, send_at, job, recipients, subject, preview, folder, uid, by_agent)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))",
                item.account_id, item.send_at, job, item.recipients, item.subject, item.preview, item.folder,
                item.uid, planner == Planner::agent);
}

bool has_scheduled_send(Store& store, int64_t id) {
  return store.exists("SELECT 1 FROM scheduled_sends WHERE id = ?1", id);
}

bool cancel_scheduled_send(Store& store, int64_t id) {
  return store.execute("DELETE FROM scheduled_sends WHERE id = ?1 AND claimed_at IS NULL", id) == 1;
}

std::vector<int64_t> due_sends(Store& store, Instant now) {
  return store.query<int64_t>(R"(
      SELECT id FROM scheduled_sends
      WHERE send_at <= ?1 AND claimed_at IS NULL AND attempts < ?2 ORDER BY send_at, id)",
                              to_rfc3339_z(now), most_send_attempts);
}

std::optional<std::string> claim_send(Store& store, int64_t id, Instant now, std::string_view run) {
  return store.query_one<std::string>(R"(
      UPDATE scheduled_sends SET claimed_at = datetime(?2), claimed_by = ?3
      WHERE id = ?1 AND claimed_at IS NULL RETURNING job)",
                                      id, to_rfc3339_z(now), run);
}

std::optional<ClaimedSend> claim_due_send(Store& store, int64_t id, Instant now, std::string_view run) {
  return store.query_one<ClaimedSend>(R"(
      UPDATE scheduled_sends SET claimed_at = datetime(?2), claimed_by = ?4
      WHERE id = ?1 AND claimed_at IS NULL AND send_at <= ?2 AND attempts < ?3 RETURNING job, by_agent)",
                                      id, to_rfc3339_z(now), most_send_attempts, run);
}

int record_send_failure(Store& store, int64_t id, std::string_view error, Instant retry_at, bool give_up) {
  auto attempts = store.query_one<int>(R"(
      UPDATE scheduled_sends SET attempts = max(attempts + 1, ?4), error = ?2, claimed_at = NULL, send_at = ?3
      WHERE id = ?1 RETURNING attempts)",
                                       id, error, to_rfc3339_z(retry_at), give_up ? most_send_attempts : 0);
  return value_or_fail(attempts, "envoi programmé introuvable");
}

// Claims written before runs were named bear none, and are all of earlier runs.
int give_up_claimed_sends(Store& store, std::string_view error, std::string_view run) {
  return store.execute(R"(
      UPDATE scheduled_sends SET attempts = max(attempts, ?2), error = ?1, claimed_at = NULL
      WHERE claimed_at IS NOT NULL AND claimed_by IS NOT ?3)",
                       error, most_send_attempts, run);
}

void give_up_account_sends(Store& store, std::string_view account_id) {
  store.execute(R"(
      UPDATE scheduled_sends SET attempts = max(attempts, ?2), error = ?3 WHERE account_id = ?1)",
                account_id, most_send_attempts, account_removed);
}

}  // namespace plivet::store
