#include "app/store/schema.hpp"

#include "app/store/settings.hpp"
#include "app/store/texts.hpp"

namespace plivet::store {
namespace {

struct AddedColumn {
  std::string_view table;
  std::string_view name;
  std::string_view type;
  // Run once, when the column is added, for a column that repeats what other rows already say.
  std::string_view fill;
};

constexpr AddedColumn added_columns[] = {
    {"user_choices", "folder_id", "TEXT"},
    {"sender_rules", "folder_id", "TEXT"},
    {"reply_drafts", "attachments", "TEXT"},
    {"reply_drafts", "cc", "TEXT"},
    {"reply_drafts", "bcc", "TEXT"},
    {"folders", "description", "TEXT"},
    {"messages", "received_at", "TEXT"},
    {"folders", "pinned", "INTEGER NOT NULL DEFAULT 0"},
    {"folders", "color", "TEXT"},
    {"folders", "position", "INTEGER"},
    {"messages", "flagged", "INTEGER NOT NULL DEFAULT 0"},
    {"triage", "mail_sender", "TEXT",
     R"(UPDATE triage SET mail_sender = (
          SELECT CASE WHEN json_valid(email) THEN lower(json_extract(email, '$.from.email')) END FROM messages m
          WHERE m.account_id = triage.account_id AND m.folder = triage.folder AND m.uid = triage.uid))"},
    {"triage", "mail_date", "TEXT",
     R"(UPDATE triage SET mail_date = (
          SELECT date FROM messages m
          WHERE m.account_id = triage.account_id AND m.folder = triage.folder AND m.uid = triage.uid))"},
    {"scheduled_sends", "claimed_by", "TEXT"},
    {"reply_drafts", "reply_all", "INTEGER"},
    {"reply_drafts", "signature", "INTEGER"},
    {"scheduled_sends", "by_agent", "INTEGER NOT NULL DEFAULT 0"},
};

void add_if_missing(Store& store, const AddedColumn& column) {
  if (store.exists("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2", column.table, column.name)) return;
  store.run_script(fmt::format("ALTER TABLE {} ADD COLUMN {} {}", column.table, column.name, column.type));
  if (!column.fill.empty()) store.run_script(column.fill);
}

// Earlier versions held an exhausted quota against the mail being sorted, and in the end gave up on it.
void forget_ai_failures_once(Store& store) {
  if (setting_json(store, keys::ai_failures_forgotten)) return;
  set_setting(store, keys::ai_failures_forgotten, true);
  store.execute("DELETE FROM settings WHERE key LIKE 'ai_failures.%'");
}

}  // namespace

void migrate(Store& store) {
  store.run_script(texts::schema_sql);
  for (const AddedColumn& column : added_columns) add_if_missing(store, column);
  store.run_script(texts::indexes_sql);
  forget_ai_failures_once(store);
}

}  // namespace plivet::store
