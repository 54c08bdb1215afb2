#include "app/store/decisions.hpp"

#include "base/text.hpp"

namespace plivet::store {

void set_mail_choice(Store& store, std::string_view account_id, uint32_t uid, const Choice& choice) {
  if (choice == Choice{}) {
    store.execute("DELETE FROM user_choices WHERE account_id = ?1 AND folder = ?2 AND uid = ?3", account_id,
                  inbox_folder, uid);
    return;
  }
  // Replacing gives a new row id, which is how sorting tells the latest choices.
  store.execute(
      "INSERT OR REPLACE INTO user_choices (account_id, folder, uid, bucket, category, folder_id)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
      account_id, inbox_folder, uid, choice.bucket, choice.category, choice.folder_id);
}

void set_sender_rule(Store& store, std::string_view sender, const Choice& choice) {
  const std::string address = text::lower(text::trim(sender));
  if (address.empty()) fail("adresse d'expéditeur vide");
  if (choice == Choice{}) {
    store.execute("DELETE FROM sender_rules WHERE sender = ?1", address);
    return;
  }
  store.execute(
      "INSERT INTO sender_rules (sender, bucket, category, folder_id) VALUES (?1, ?2, ?3, ?4)"
      " ON CONFLICT(sender) DO UPDATE SET bucket = ?2, category = ?3, folder_id = ?4",
      address, choice.bucket, choice.category, choice.folder_id);
}

std::vector<SenderRule> list_sender_rules(Store& store) {
  return store.query_readable<SenderRule>(
      "SELECT sender, bucket, category, folder_id FROM sender_rules ORDER BY created_at, rowid");
}

void mark_replied(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid) {
  store.execute("INSERT OR REPLACE INTO replies (account_id, folder, uid) VALUES (?1, ?2, ?3)", account_id,
                folder, uid);
}

void unmark_replied(Store& store, std::string_view account_id, uint32_t uid) {
  store.execute("DELETE FROM replies WHERE account_id = ?1 AND folder = ?2 AND uid = ?3", account_id,
                inbox_folder, uid);
}

// One statement, so one write: of two processes claiming at once, the second sees the first's claim.
bool claim_reply(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid,
                 std::string_view claim, Instant now, Instant expires_at) {
  return store.execute(R"(
      INSERT INTO leaving_replies (account_id, folder, uid, claim, expires_at) VALUES (?1, ?2, ?3, ?4, ?6)
      ON CONFLICT (account_id, folder, uid) DO UPDATE SET claim = excluded.claim, expires_at = excluded.expires_at
      WHERE expires_at <= ?5)",
                       account_id, folder, uid, claim, to_rfc3339_z(now), to_rfc3339_z(expires_at)) == 1;
}

void release_reply(Store& store, std::string_view account_id, std::string_view folder, uint32_t uid,
                   std::string_view claim) {
  store.execute(
      "DELETE FROM leaving_replies WHERE account_id = ?1 AND folder = ?2 AND uid = ?3 AND claim = ?4",
      account_id, folder, uid, claim);
}

void set_star(Store& store, std::string_view account_id, const std::optional<std::string>& folder,
              uint32_t uid, bool starred) {
  store.execute(starred ? "INSERT OR IGNORE INTO stars (account_id, folder, uid) VALUES (?1, ?2, ?3)"
                        : "DELETE FROM stars WHERE account_id = ?1 AND folder = ?2 AND uid = ?3",
                account_id, folder ? *folder : inbox_folder, uid);
}

}  // namespace plivet::store
