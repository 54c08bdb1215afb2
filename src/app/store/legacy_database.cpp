#include "app/store/legacy_database.hpp"

#include <sqlite3.h>

#include "app/store/identity.hpp"
#include "app/store/store.hpp"
#include "base/error.hpp"
#include "base/handle.hpp"

namespace plivet::store {
namespace {

using Database = Handle<sqlite3, sqlite3_close>;

// A stray one would be replayed onto a database that it does not belong to.
constexpr const char* companions[] = {"-journal", "-wal", "-shm"};

fs::path with_suffix(fs::path file, std::string_view suffix) {
  return file += suffix;
}

fs::path staged(const fs::path& file) {
  return with_suffix(file, ".partial");
}

Database open_database(const fs::path& file, int flags) {
  sqlite3* database = nullptr;
  const int status = sqlite3_open_v2(file.c_str(), &database, flags | SQLITE_OPEN_EXRESCODE, nullptr);
  Database owned(database);
  if (status != SQLITE_OK) fail("{}", database ? sqlite3_errmsg(database) : sqlite3_errstr(status));
  return owned;
}

// One read of the earlier database, its log included, so that the earlier product writing at that moment
// cannot leave the copy half old and half new. A transaction that it left unfinished is rolled back first,
// as it would do itself; its log is left as it stands.
void back_up(const fs::path& legacy, const fs::path& copy) {
  const Database source = open_database(legacy, SQLITE_OPEN_READWRITE);
  sqlite3_db_config(source.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // As long as the store waits for another of its own connections.
  sqlite3_busy_timeout(source.get(), static_cast<int>(Store::busy_timeout.count()));
  const Database destination = open_database(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);

  sqlite3_backup* backup = sqlite3_backup_init(destination.get(), "main", source.get(), "main");
  if (!backup) fail("{}", sqlite3_errmsg(destination.get()));
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) fail("{}", sqlite3_errstr(stepped));
  if (finished != SQLITE_OK) fail("{}", sqlite3_errmsg(destination.get()));
}

void remove_copies(const fs::path& database) {
  for (const fs::path& file : {database, staged(database)}) {
    std::error_code ignored;
    fs::remove(file, ignored);
    for (const char* suffix : companions) fs::remove(with_suffix(file, suffix), ignored);
  }
}

// The copy takes its name only once it is whole.
void copy_whole(const fs::path& legacy, const fs::path& database) {
  remove_copies(database);
  back_up(legacy, staged(database));
  fs::rename(staged(database), database);
}

}  // namespace

void copy_legacy_database(const fs::path& database) {
  const fs::path legacy = database.parent_path().parent_path() / legacy_app_id / legacy_database_name;
  std::error_code ignored;
  if (fs::status(database, ignored).type() != fs::file_type::not_found || !fs::exists(legacy, ignored)) {
    return;
  }
  if (!best_effort("[démarrage] copie de l'ancienne base", [&] { copy_whole(legacy, database); })) {
    remove_copies(database);
  }
}

}  // namespace plivet::store
