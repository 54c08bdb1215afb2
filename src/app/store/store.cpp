#include "app/store/store.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <map>

#include "app/store/inbox_index.hpp"
#include "app/store/schema.hpp"
#include "base/clock.hpp"
#include "base/deadline.hpp"
#include "base/handle.hpp"
#include "base/time.hpp"

namespace plivet {
namespace {

constexpr Duration busy_pause = 10ms;

using Statement = Handle<sqlite3_stmt, sqlite3_finalize>;

// Another connection holds the file.
class Busy : public Error {
 public:
  using Error::Error;
};

}  // namespace

struct Store::Connection {
  Handle<sqlite3, sqlite3_close> database;
  // A statement is taken out while it runs, so that its SQL can run again from within.
  std::map<std::string, Statement, std::less<>> idle_statements;
  int transaction_depth = 0;

  void check(int status, int expected = SQLITE_OK) const {
    if (status == expected) return;
    const char* text = sqlite3_errmsg(database.get());
    if ((status & 0xff) == SQLITE_BUSY) throw Busy(text);
    if (is_out_of_space(status)) throw Error(sqlite3_errstr(SQLITE_FULL));
    throw Error(text);
  }

  // SQLite says "disk I/O error" when a full disk refuses the index beside the log, which a first
  // connection makes afresh. The system's own error is read only after a failure that set it.
  bool is_out_of_space(int status) const {
    const int primary = status & 0xff;
    return (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) &&
           sqlite3_system_errno(database.get()) == ENOSPC;
  }

  Statement prepare(std::string_view sql) const {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v3(database.get(), sql.data(), static_cast<int>(sql.size()),
                             SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    return Statement(statement);
  }

  // After some failures, a full disk among them, SQLite rolls back by itself. Work that shrugged the failure
  // off must not go on to commit its remaining statements one by one.
  void check_transaction_alive() const {
    if (transaction_depth > 0 && sqlite3_get_autocommit(database.get())) {
      fail("{}", sqlite3_errstr(SQLITE_ABORT_ROLLBACK));
    }
  }
};

Store::Store(const std::filesystem::path& file, Clock& clock)
    : file_(file),
      clock_(clock),
      connection_(std::make_unique<Connection>()),
      inbox_index_(std::make_unique<InboxIndex>(*this)) {
  constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                        SQLITE_OPEN_EXRESCODE;
  sqlite3* database = nullptr;
  int status = sqlite3_open_v2(file.c_str(), &database, flags, nullptr);
  connection_->database.reset(database);
  connection_->check(status);
  connection_->check(sqlite3_busy_timeout(database, static_cast<int>(busy_timeout.count())));
  set_up();
}

Store::~Store() = default;

// The write lock is asked for only if there is something to migrate, so that opening never waits for a
// writer. When two processes both turn out to need it, SQLite refuses one at once, which then starts again.
void Store::set_up() {
  const auto give_up = std::chrono::steady_clock::now() + busy_timeout;
  for (;;) {
    try {
      run_script("PRAGMA journal_mode = WAL");
      return run_atomically("BEGIN DEFERRED", [this] { store::migrate(*this); });
    } catch (const Busy&) {
      if (std::chrono::steady_clock::now() >= give_up) throw;
      sqlite3_sleep(static_cast<int>(busy_pause.count()));
    }
  }
}

// Tries `attempt` at once and, while another connection holds the write lock, again after pauses in which
// this connection is let go, for up to `patience`: SQLite's own wait would hold it throughout.
template <class Attempt>
auto Store::patiently(Lock& lock, Duration patience, Attempt attempt) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  sqlite3* database = connection_->database.get();
  for (;;) {
    try {
      sqlite3_busy_timeout(database, 0);
      OnExit patient_again([&] { sqlite3_busy_timeout(database, static_cast<int>(busy_timeout.count())); });
      return attempt();
    } catch (const Busy&) {
      if (std::chrono::steady_clock::now() >= give_up) throw;
    }
    lock.unlock();
    sqlite3_sleep(static_cast<int>(busy_pause.count()));
    lock.lock();
  }
}

// Within a transaction nothing waits: its write lock is held already.
int Store::run(std::string_view sql, const Binder& bind, const std::function<void(store::Row)>& visit) {
  Lock lock(mutex_);
  if (connection_->transaction_depth > 0) return run_once(sql, bind, visit);
  bool visited = false;
  return patiently(lock, busy_timeout, [&] {
    try {
      return run_once(sql, bind, [&](store::Row row) {
        visited = true;
        visit(row);
      });
    } catch (const Busy& error) {
      // The rows already visited would be visited again.
      if (visited) throw Error(error.what());
      throw;
    }
  });
}

int Store::run_once(std::string_view sql, const Binder& bind, const std::function<void(store::Row)>& visit) {
  connection_->check_transaction_alive();
  auto slot = connection_->idle_statements.find(sql);
  if (slot == connection_->idle_statements.end()) {
    slot = connection_->idle_statements.emplace(sql, nullptr).first;
  }
  Statement statement = slot->second ? std::move(slot->second) : connection_->prepare(sql);
  OnExit put_back([&] {
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    slot->second = std::move(statement);
  });

  bind(store::Parameters(statement.get()));
  int status = SQLITE_OK;
  while ((status = sqlite3_step(statement.get())) == SQLITE_ROW) visit(store::Row(statement.get()));
  connection_->check(status, SQLITE_DONE);
  return sqlite3_changes(connection_->database.get());
}

void Store::run_atomically(std::string_view begin, const std::function<void()>& work, Duration patience) {
  Lock lock(mutex_);
  const bool nested = connection_->transaction_depth > 0;
  if (nested) {
    execute("SAVEPOINT nested");
  } else {
    patiently(lock, patience, [&] { run_once(begin, binder(), [](store::Row) {}); });
  }
  ++connection_->transaction_depth;
  OnExit leave([this] { --connection_->transaction_depth; });
  try {
    work();
    execute(nested ? "RELEASE nested" : "COMMIT");
  } catch (...) {
    best_effort([&] { run_script(nested ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK"); });
    throw;
  }
}

bool Store::follow_up(std::string_view label, const std::function<void()>& work) {
  const Instant give_up = clock_.now() + follow_up_patience;
  for (;;) {
    try {
      std::lock_guard lock(mutex_);
      if (connection_->transaction_depth > 0) {
        run_atomically("", work);
        return true;
      }
      // Tried once: the pauses below are its patience.
      run_atomically("BEGIN IMMEDIATE", work, Duration::zero());
      return true;
    } catch (const Busy& error) {
      if (clock_.now() < give_up && Deadline(clock_).sleep(follow_up_pause)) continue;
      log_line("{} : {}", label, error.what());
      return false;
    } catch (const std::exception& error) {
      log_line("{} : {}", label, error.what());
      return false;
    }
  }
}

void Store::run_script(std::string_view sql) {
  std::lock_guard lock(mutex_);
  connection_->check_transaction_alive();
  connection_->check(
      sqlite3_exec(connection_->database.get(), std::string(sql).c_str(), nullptr, nullptr, nullptr));
}

int64_t Store::data_version() {
  return query<int64_t>("PRAGMA data_version").at(0);
}

Store::Revision Store::revision() {
  std::lock_guard lock(mutex_);
  return {data_version(), query<int64_t>("SELECT total_changes()").at(0)};
}

}  // namespace plivet
