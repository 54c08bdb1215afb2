#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "app/store/statement.hpp"
#include "base/time.hpp"

namespace plivet {

class Clock;
class InboxIndex;

// One connection to the database, shared by the threads of a process. Only the functions of this folder run
// statements on it:
//
//   store.execute("DELETE FROM presets WHERE id = ?1", id);
//   store.query<std::tuple<uint32_t, bool>>("SELECT uid, seen FROM messages WHERE account_id = ?1", id);
//
// statement.hpp says what can be bound and read. Each text of SQL is prepared once and kept, so values go in
// parameters, never in the text. A failure carries the database's own words.
class Store {
 public:
  // How long a connection waits for another's write before it gives up. Outside a transaction the wait is
  // made in pauses that let go of the connection, so that this process's other threads, readers above all,
  // are not kept waiting behind it.
  static constexpr Duration busy_timeout = std::chrono::seconds(5);

  // Opens or creates the file and brings its schema up to date.
  Store(const std::filesystem::path& file, Clock& clock);
  ~Store();

  Clock& clock() const { return clock_; }
  const std::filesystem::path& file() const { return file_; }

  // Answers how many rows changed.
  template <class... Values>
  int execute(std::string_view sql, const Values&... values) {
    return run(sql, binder(values...), [](store::Row) {});
  }

  template <class T, class... Values>
  std::vector<T> query(std::string_view sql, const Values&... values) {
    std::vector<T> rows;
    run(sql, binder(values...), [&](store::Row row) { rows.push_back(row.next<T>()); });
    return rows;
  }

  // Leaves out the rows whose columns do not have their types, where `query` would fail.
  template <class T, class... Values>
  std::vector<T> query_readable(std::string_view sql, const Values&... values) {
    std::vector<T> rows;
    for_each_readable([&](store::Row row) { rows.push_back(row.next<T>()); }, sql, values...);
    return rows;
  }

  // The same without keeping the rows. `visit` runs under the lock.
  template <class Visit, class... Values>
  void for_each_readable(Visit visit, std::string_view sql, const Values&... values) {
    run(sql, binder(values...), [&](store::Row row) {
      try {
        visit(row);
      } catch (const store::ColumnError&) {
      }
    });
  }

  // For a statement that yields at most one row, which may come from RETURNING.
  template <class T, class... Values>
  std::optional<T> query_one(std::string_view sql, const Values&... values) {
    std::vector<T> rows = query<T>(sql, values...);
    if (rows.empty()) return std::nullopt;
    return T(std::move(rows.front()));
  }

  template <class... Values>
  bool exists(std::string_view sql, const Values&... values) {
    return query_one<std::tuple<>>(sql, values...).has_value();
  }

  // Keeps all that `work` writes, or none of it if it throws, and answers its value. No other thread or
  // process writes meanwhile, so `work` may call any store function but must never wait on the network.
  // Transactions nest.
  template <class Work>
  auto transaction(Work work) {
    if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
      run_atomically("BEGIN IMMEDIATE", work);
    } else {
      std::optional<std::invoke_result_t<Work>> result;
      run_atomically("BEGIN IMMEDIATE", [&] { result.emplace(work()); });
      return std::move(*result);
    }
  }

  // Answers what `work` reads, all of it as of one moment. Unlike a transaction, it takes no write lock, so
  // it never waits for another process's writer.
  template <class Work>
  auto snapshot(Work work) {
    std::optional<std::invoke_result_t<Work>> result;
    run_atomically("BEGIN DEFERRED", [&] { result.emplace(work()); });
    return std::move(*result);
  }

  // For the local side of what a server has already done, which the user must not be told failed. Another
  // connection's write is waited out for up to `follow_up_patience`, in pauses that leave this process's
  // other threads free to read, and `work` is kept whole or not at all. Answers whether it was kept; if not,
  // the failure is logged as "<label> : <error>".
  bool follow_up(std::string_view label, const std::function<void()>& work);
  static constexpr Duration follow_up_patience = std::chrono::seconds(30);
  static constexpr Duration follow_up_pause = std::chrono::milliseconds(100);

  // Several statements, without parameters.
  void run_script(std::string_view sql);

  // Changes when another connection commits, never when this one does.
  int64_t data_version();
  // Changes with every change that a connection commits, this one's or another's.
  using Revision = std::pair<int64_t, int64_t>;
  Revision revision();

  InboxIndex& inbox_index() { return *inbox_index_; }

 private:
  using Binder = std::function<void(store::Parameters)>;
  struct Connection;

  template <class... Values>
  static Binder binder(const Values&... values) {
    return [&]([[maybe_unused]] store::Parameters parameters) { (parameters.add(values), ...); };
  }

  using Lock = std::unique_lock<std::recursive_mutex>;

  int run(std::string_view sql, const Binder& bind, const std::function<void(store::Row)>& visit);
  int run_once(std::string_view sql, const Binder& bind, const std::function<void(store::Row)>& visit);
  void run_atomically(std::string_view begin, const std::function<void()>& work,
                      Duration patience = busy_timeout);
  template <class Attempt>
  auto patiently(Lock& lock, Duration patience, Attempt attempt);
  void set_up();

  const std::filesystem::path file_;
  Clock& clock_;
  std::recursive_mutex mutex_;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<InboxIndex> inbox_index_;
};

}  // namespace plivet
