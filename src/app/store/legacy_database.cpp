#include "app/store/legacy_database.hpp"

#include <sqlite3.h>

#include "app/store/identity.hpp"
#include "app/store/setting_keys.hpp"
#include "app/store/store.hpp"
#include "base/error.hpp"
#include "base/handle.hpp"
#include "base/text.hpp"

namespace plivet::store {
namespace {

using Database = Handle<sqlite3, sqlite3_close>;
using Statement = Handle<sqlite3_stmt, sqlite3_finalize>;

Database open_database(const fs::path& file, int flags) {
  sqlite3* database = nullptr;
  const int status = sqlite3_open_v2(file.c_str(), &database, flags | SQLITE_OPEN_EXRESCODE, nullptr);
  Database owned(database);
  if (status != SQLITE_OK) fail("{}", database ? sqlite3_errmsg(database) : sqlite3_errstr(status));
  // As long as the store waits for another of its own connections.
  sqlite3_busy_timeout(database, static_cast<int>(Store::busy_timeout.count()));
  return owned;
}

std::vector<std::string> column_of(sqlite3* database, const std::string& query) {
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(database, query.c_str(), -1, &prepared, nullptr) != SQLITE_OK)
    fail("{}", sqlite3_errmsg(database));
  const Statement statement(prepared);
  std::vector<std::string> values;
  int status = SQLITE_ROW;
  while ((status = sqlite3_step(prepared)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared, 0));
    values.emplace_back(text ? text : "");
  }
  if (status != SQLITE_DONE) fail("{}", sqlite3_errmsg(database));
  return values;
}

// Whatever an MCP process, or a desktop whose copy failed, writes by itself does not count: the settings of
// an open and the default Important folder.
std::string rows_of_the_user(const std::string& table) {
  if (table == "settings") {
    return fmt::format("SELECT 1 FROM settings WHERE key NOT IN ('{}', '{}', '{}')",
                       keys::ai_failures_forgotten, keys::important_folder, keys::labels_recheck);
  }
  if (table == "folders") {
    return fmt::format(
        "SELECT 1 FROM folders WHERE json_quote(id) IS NOT (SELECT value FROM settings WHERE key = '{}')",
        keys::important_folder);
  }
  return fmt::format("SELECT 1 FROM \"{}\"", text::replace_all(table, "\"", "\"\""));
}

bool holds_users_data(sqlite3* database) {
  const auto tables =
      column_of(database, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
  for (const std::string& table : tables) {
    if (column_of(database, fmt::format("SELECT EXISTS ({})", rows_of_the_user(table))).at(0) == "1")
      return true;
  }
  return false;
}

void execute(sqlite3* database, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return;
  const std::string text = error ? error : sqlite3_errmsg(database);
  sqlite3_free(error);
  fail("{}", text);
}

// One read of the earlier database, its log included, so that the earlier product writing at that moment
// cannot leave the copy half old and half new. A transaction that it left unfinished is rolled back first,
// as it would do itself; its log is left as it stands. SQLite copies pages into a database in WAL mode only
// at that database's own page size, so the read is written out at that size first.
void stage(const fs::path& legacy, const std::string& page_size, const fs::path& staged) {
  const Database source = open_database(legacy, SQLITE_OPEN_READWRITE);
  sqlite3_db_config(source.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  execute(source.get(), fmt::format("PRAGMA page_size = {}", page_size));
  execute(source.get(), fmt::format("VACUUM INTO '{}'", text::replace_all(staged.native(), "'", "''")));
}

// The copy is written in one transaction of `database`, which an MCP process may have open: it sees the
// empty database or the whole copy.
void back_up(const fs::path& legacy, const fs::path& file, sqlite3* database) {
  const fs::path staged = fs::path(file) += "-earlier";
  auto remove_staged = [&] {
    std::error_code ignored;
    fs::remove(staged, ignored);
  };
  // A start killed while copying leaves it behind.
  remove_staged();
  const OnExit removed(remove_staged);
  stage(legacy, column_of(database, "PRAGMA page_size").at(0), staged);

  const Database source = open_database(staged, SQLITE_OPEN_READONLY);
  sqlite3_backup* backup = sqlite3_backup_init(database, "main", source.get(), "main");
  if (!backup) fail("{}", sqlite3_errmsg(database));
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) fail("{}", sqlite3_errstr(stepped));
  if (finished != SQLITE_OK) fail("{}", sqlite3_errmsg(database));
}

void copy_unless_in_use(const fs::path& legacy, const fs::path& database) {
  const Database destination = open_database(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!holds_users_data(destination.get())) back_up(legacy, database, destination.get());
}

}  // namespace

void copy_legacy_database(const fs::path& database) {
  const fs::path legacy = database.parent_path().parent_path() / legacy_app_id / legacy_database_name;
  std::error_code ignored;
  if (!fs::exists(legacy, ignored)) return;
  best_effort("[démarrage] copie de l'ancienne base", [&] { copy_unless_in_use(legacy, database); });
}

}  // namespace plivet::store
