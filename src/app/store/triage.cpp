#include "app/store/triage.hpp"

#include "app/store/accounts.hpp"
#include "app/store/settings.hpp"
#include "base/clock.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::store {
namespace {

constexpr int most_lessons = 30;
constexpr int most_label_examples = 6;

Classification once_answered(Classification verdict) {
  verdict.importance = std::min(verdict.importance, Importance::normal);
  if (verdict.category == Category::follow_up_reminder || verdict.category == Category::expected_reply) {
    verdict.category = Category::conversation_follow_up;
  }
  verdict.reasons.emplace_back("Vous avez déjà répondu à ce mail ou l'avez transféré");
  return verdict;
}

}  // namespace

std::vector<ParsedMail> load_inbox_mails(Store& store, std::string_view account_id,
                                         const std::vector<uint32_t>& uids) {
  constexpr std::string_view sql = R"(
      SELECT m.uid, m.seen, m.email FROM json_each(?2) wanted
      CROSS JOIN messages m ON m.account_id = ?1 AND m.folder = 'INBOX' AND m.uid = wanted.value)";
  std::vector<ParsedMail> mails;
  for (const auto& [uid, seen, text] :
       store.query_readable<std::tuple<uint32_t, bool, std::string>>(sql, account_id, uids)) {
    if (auto email = json::try_read<EmailMessage>(text)) mails.push_back({uid, seen, std::move(*email)});
  }
  return mails;
}

void save_triage(Store& store, std::string_view account_id, uint32_t uid, const Classification& verdict,
                 const std::optional<AiExtras>& extras, const std::vector<Signal>& signals) {
  store.execute(R"(
      INSERT OR REPLACE INTO triage
        (account_id, folder, uid, classification, summary, needs_reply, model, signals, classified_at)
      VALUES (?1, 'INBOX', ?2, ?3, ?4, ?5, ?6, ?7, datetime(?8)))",
                account_id, uid, json::write(verdict), extras ? std::optional(extras->summary) : std::nullopt,
                extras && extras->needs_reply, extras ? std::optional(extras->model) : std::nullopt, signals,
                to_rfc3339_z(store.clock().now()));
}

bool has_verdict(Store& store, std::string_view account_id, uint32_t uid) {
  return store.exists("SELECT 1 FROM triage WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2",
                      account_id, uid);
}

std::vector<uint32_t> unsorted_uids(Store& store, std::string_view account_id, uint32_t limit) {
  return store.query_readable<uint32_t>(R"(
      SELECT uid FROM (SELECT uid FROM messages WHERE account_id = ?1 AND folder = 'INBOX'
                       ORDER BY uid DESC LIMIT ?2) newest
      WHERE NOT EXISTS (SELECT 1 FROM triage t WHERE t.account_id = ?1 AND t.folder = 'INBOX' AND t.uid = newest.uid)
      ORDER BY uid DESC)",
                                        account_id, limit);
}

std::vector<uint32_t> ai_owed_uids(Store& store, std::string_view account_id) {
  return get_setting<std::vector<uint32_t>>(store, keys::ai_owed(account_id))
      .value_or(std::vector<uint32_t>());
}

void owe_ai_sorting(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids,
                    Instant dated_after) {
  if (uids.empty()) return;
  store.transaction([&] {
    // What has been sorted or grown too old by now leaves the note, which would otherwise grow for as long as
    // no passage has the model.
    std::vector<uint32_t> owed =
        unsorted_among(store, account_id, ai_owed_uids(store, account_id), dated_after);
    append(owed, uids);
    set_ai_owed(store, account_id, owed);
  });
}

void set_ai_owed(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids) {
  std::vector<uint32_t> owed = uids;
  std::ranges::sort(owed);
  owed.erase(std::unique(owed.begin(), owed.end()), owed.end());
  store.transaction([&] {
    if (owed.empty()) {
      keep_aside_unless_readable<std::vector<uint32_t>>(store, keys::ai_owed(account_id));
      delete_setting(store, keys::ai_owed(account_id));
      return;
    }
    require_account_exists(store, account_id);
    set_setting(store, keys::ai_owed(account_id), owed);
  });
}

std::vector<uint32_t> unsorted_among(Store& store, std::string_view account_id,
                                     const std::vector<uint32_t>& uids, Instant dated_after) {
  return store.query_readable<uint32_t>(R"(
      SELECT m.uid FROM json_each(?2) wanted
      CROSS JOIN messages m ON m.account_id = ?1 AND m.folder = 'INBOX' AND m.uid = wanted.value
      WHERE m.date > ?3
        AND NOT EXISTS (SELECT 1 FROM triage t WHERE t.account_id = ?1 AND t.folder = 'INBOX' AND t.uid = m.uid)
      ORDER BY m.uid DESC)",
                                        account_id, uids, to_rfc3339(dated_after));
}

std::vector<uint32_t> uids_new_since(Store& store, std::string_view account_id, Instant since) {
  return store.query_readable<uint32_t>(R"(
      SELECT uid FROM triage WHERE account_id = ?1 AND folder = 'INBOX' AND classified_at >= datetime(?2)
      UNION
      SELECT uid FROM messages WHERE account_id = ?1 AND folder = 'INBOX' AND received_at >= datetime(?2))",
                                        account_id, to_rfc3339_z(since));
}

bool mark_already_answered(Store& store, std::string_view account_id, uint32_t uid) {
  auto row = store.query_one<std::pair<std::string, std::string>>(
      "SELECT classification, signals FROM triage WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2",
      account_id, uid);
  if (!row) return false;
  // The listing shows such a verdict as none. Refusing it would stop every passage of the account at this
  // mail, before the mails after it were sorted.
  std::optional<Classification> verdict = json::try_read<Classification>(row->first);
  if (!verdict) return false;
  auto signals = json::try_read<std::vector<Signal>>(row->second).value_or(std::vector<Signal>());
  if (contains(signals, Signal::already_answered)) return false;
  signals.push_back(Signal::already_answered);

  store.execute(R"(
      UPDATE triage SET classification = ?3, signals = ?4, needs_reply = 0
      WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2)",
                account_id, uid, json::write(once_answered(std::move(*verdict))), signals);
  return true;
}

bool is_placed_by_user(Store& store, std::string_view account_id, uint32_t uid, std::string_view sender) {
  return store.exists(R"(
      SELECT 1 FROM user_choices
      WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?2 AND bucket IS NOT NULL AND category IS NULL)",
                      account_id, uid) ||
         store.exists(
             "SELECT 1 FROM sender_rules WHERE sender = ?1 AND bucket IS NOT NULL AND category IS NULL",
             text::lower(sender));
}

bool has_earlier_mail_from(Store& store, std::string_view account_id, std::string_view sender, uint32_t uid) {
  // The sender is written as the index has it.
  return store.exists(R"(
      SELECT 1 FROM messages m INDEXED BY messages_by_sender
      WHERE m.account_id = ?1 AND m.folder = 'INBOX'
        AND CASE WHEN json_valid(m.email) THEN lower(json_extract(m.email, '$.from.email')) END = lower(?2)
        AND m.date < (SELECT date FROM messages WHERE account_id = ?1 AND folder = 'INBOX' AND uid = ?3)
      LIMIT 1)",
                      account_id, sender, uid);
}

std::vector<Classification> sender_history(Store& store, std::string_view account_id, std::string_view sender,
                                           uint32_t uid) {
  // Newest first, two mails of one date by UID. The join leaves out a verdict whose mail is no longer stored.
  // A mail that failed to prove its sender may have been written by anyone: what it was says nothing of the
  // sender's own mail, which forgers would otherwise send to the spam.
  // The copy of the sender is in the database's lower case, which lowers ASCII letters only. The address
  // lowered so finds the mail of the same address, and lowered in full, that of the address in small letters.
  constexpr std::string_view sql = R"(
      SELECT t.classification, c.uid IS NOT NULL FROM triage t INDEXED BY triage_by_sender
      CROSS JOIN messages m USING (account_id, folder, uid)
      LEFT JOIN user_choices c USING (account_id, folder, uid)
      WHERE t.account_id = ?1 AND t.folder = 'INBOX' AND t.mail_sender IN (lower(?2), ?4) AND t.uid != ?3
        AND NOT EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(t.signals) THEN t.signals END)
                        WHERE value = 'authentication_failed')
      ORDER BY t.mail_date DESC, t.uid DESC LIMIT 3)";
  std::vector<Classification> history;
  for (const auto& [text, corrected] : store.query_readable<std::pair<std::string, bool>>(
           sql, account_id, text::trim(sender), uid, text::lower(text::trim(sender)))) {
    if (corrected) return {};
    if (auto verdict = json::try_read<Classification>(text)) history.push_back(std::move(*verdict));
  }
  return history;
}

void save_ai_label(Store& store, std::string_view account_id, uint32_t uid,
                   const std::optional<std::string>& folder_id) {
  store.execute(
      "INSERT OR REPLACE INTO ai_labels (account_id, folder, uid, folder_id) VALUES (?1, 'INBOX', ?2, ?3)",
      account_id, uid, folder_id);
}

UidSet labelled_uids(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids) {
  const std::vector<uint32_t> labelled = store.query<uint32_t>(R"(
      SELECT uid FROM ai_labels
      WHERE account_id = ?1 AND folder = 'INBOX' AND uid IN (SELECT value FROM json_each(?2)))",
                                                               account_id, uids);
  return {labelled.begin(), labelled.end()};
}

void mark_labels_asked(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids) {
  store.transaction([&] {
    require_account_exists(store, account_id);
    store.execute(R"(
        INSERT OR IGNORE INTO ai_labels (account_id, folder, uid, folder_id)
        SELECT ?1, 'INBOX', value, NULL FROM json_each(?2))",
                  account_id, uids);
  });
}

std::vector<RecentChoice> recent_user_choices(Store& store) {
  constexpr std::string_view sql = R"(
      SELECT m.email, c.bucket, c.category FROM user_choices c
      CROSS JOIN messages m USING (account_id, folder, uid)
      WHERE c.bucket IS NOT NULL OR c.category IS NOT NULL ORDER BY c.rowid DESC LIMIT ?1)";
  using Columns = std::tuple<std::string, std::optional<Bucket>, std::optional<Category>>;
  std::vector<RecentChoice> choices;
  for (const auto& [text, bucket, category] : store.query_readable<Columns>(sql, most_lessons)) {
    if (auto email = json::try_read<EmailMessage>(text)) {
      choices.push_back({std::move(*email), bucket, category});
    }
  }
  return choices;
}

std::vector<EmailMessage> label_examples(Store& store, std::string_view folder_id) {
  constexpr std::string_view sql = R"(
      SELECT m.email FROM user_choices c CROSS JOIN messages m USING (account_id, folder, uid)
      WHERE c.folder_id = ?1 ORDER BY c.rowid DESC LIMIT ?2)";
  std::vector<EmailMessage> examples;
  for (const std::string& text : store.query_readable<std::string>(sql, folder_id, most_label_examples)) {
    if (auto email = json::try_read<EmailMessage>(text)) examples.push_back(std::move(*email));
  }
  return examples;
}

AiFailures load_ai_failures(Store& store, std::string_view account_id) {
  return get_setting<AiFailures>(store, keys::ai_failures(account_id)).value_or(AiFailures());
}

void count_ai_failures(Store& store, std::string_view account_id, const std::vector<uint32_t>& uids) {
  update_setting<AiFailures>(store, keys::ai_failures(account_id), [&](AiFailures& failures) {
    for (uint32_t uid : uids) {
      if (failures[uid] < UINT8_MAX) ++failures[uid];
    }
  });
}

}  // namespace plivet::store
