#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <iostream>
#include <latch>

#include "app/services/store_watcher.hpp"
#include "app/store/accounts.hpp"
#include "app/store/folders.hpp"
#include "app/store/identity.hpp"
#include "app/store/legacy_database.hpp"
#include "app/store/settings.hpp"
#include "app/store/triage.hpp"
#include "base/process.hpp"
#include "core/classification.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

using namespace plivet::store;

void count_one(Store& store) {
  update_setting<int>(store, "count", [](int& count) { ++count; });
}

struct StoreTest : testing::Test, TestApp {
  fs::path file = profile.path() / "plivet.db";
};

TEST_F(StoreTest, AnOlderFileGainsItsTablesAndColumnsAndForgetsAiFailuresOnce) {
  store.run_script(R"(
      DROP TABLE stars; DROP TABLE binned_mails; DROP TABLE renumbered_mails; DROP TABLE leaving_replies;
      DROP TABLE folders;
      DELETE FROM settings;
      CREATE TABLE folders (id TEXT PRIMARY KEY, name TEXT NOT NULL, parent_id TEXT, created_at TEXT);
      INSERT INTO folders (id, name) VALUES ('f1', 'Clients');
      INSERT INTO settings VALUES ('ai_failures.a', '{}'), ('tray.noticed', 'true'))");

  Store migrated(file, clock);
  EXPECT_EQ(migrated.query_one<int>(
                "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"),
            20);
  EXPECT_THAT(list_folders(migrated), ElementsAre(LocalFolder{"f1", "Clients"}));
  EXPECT_THAT(migrated.query<std::string>("SELECT key FROM settings"),
              UnorderedElementsAre("tray.noticed", "migration.ai_failures_quota"));

  set_setting(migrated, "ai_failures.a", 1);
  Store reopened(file, clock);
  EXPECT_EQ(get_setting<int>(reopened, "ai_failures.a"), 1);
}

TEST_F(StoreTest, OpeningWaitsForNoWriterAndRefusesWhatIsNoDatabase) {
  store.transaction([&] {
    count_one(store);
    Store other(file, clock);
    EXPECT_EQ(get_setting<int>(other, "count"), std::nullopt);
  });
  put_file(profile.path() / "notes.txt", std::string(200, 'x'));
  EXPECT_EQ(failure_of([&] { Store(profile.path() / "notes.txt", clock); }), "file is not a database");
}

// An agent's process writing: the write of one thread waits for it, the reads of the others do not.
TEST_F(StoreTest, AWriteWaitingForAnotherProcessKeepsNoReaderWaiting) {
  Store other(file, clock);
  other.run_script("BEGIN IMMEDIATE");
  std::latch writing(1);
  auto written = std::async(std::launch::async, [&] {
    writing.count_down();
    return failure_of([&] { count_one(store); });
  });
  writing.wait();
  // Enough reads that the write surely begins to wait among them: one that waited with the connection held
  // would keep the next read until it gave up.
  for (int read = 0; read < 200; ++read) ASSERT_EQ(get_setting<int>(store, "count"), std::nullopt);
  other.run_script("COMMIT");
  EXPECT_EQ(written.get(), "(no failure)");
  EXPECT_EQ(get_setting<int>(store, "count"), 1);
}

TEST(StoreProcesses, CreateOneFileAndCountInItSideBySide) {
  constexpr int processes = 4;
  constexpr int rounds = 25;
  TemporaryFolder folder;
  FakeClock clock;
  std::vector<pid_t> children;
  for (int child = 0; child < processes; ++child) {
    children.push_back(fork());
    if (children.back() != 0) continue;
    _exit(!best_effort("child", [&] {
      Store store(folder.path() / "shared.db", clock);
      for (int round = 0; round < rounds; ++round) count_one(store);
    }));
  }
  for (pid_t child : children) {
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
  }
  Store store(folder.path() / "shared.db", clock);
  EXPECT_EQ(get_setting<int>(store, "count"), processes * rounds);
}

TEST_F(StoreTest, AFailedTransactionUndoesOnlyItsOwnWrites) {
  auto count_then_fail = [&] {
    store.transaction([&] {
      count_one(store);
      fail("no");
    });
  };
  EXPECT_EQ(failure_of(count_then_fail), "no");
  store.transaction([&] {
    count_one(store);
    EXPECT_EQ(failure_of(count_then_fail), "no");
    count_one(store);
  });
  EXPECT_EQ(get_setting<int>(store, "count"), 2);
}

TEST_F(StoreTest, AFullDiskLeavesNoHalfOfATransactionAndNoLastingHarm) {
  store.run_script("PRAGMA max_page_count = 1");
  auto fill = [&] { set_setting(store, "large", std::string(1 << 20, 'x')); };
  EXPECT_EQ(failure_of(fill), "database or disk is full");
  EXPECT_EQ(failure_of([&] {
              store.transaction([&] {
                count_one(store);
                best_effort(fill);
                set_setting(store, "after", true);
              });
            }),
            "abort due to ROLLBACK");
  EXPECT_FALSE(get_bool_setting(store, "after"));
  count_one(store);
  EXPECT_EQ(get_setting<int>(store, "count"), 1);
}

// Opens the store on a disk that has no room left, and again once there is room, and answers what each gave.
std::string open_full_then_free(const fs::path& folder) {
  const fs::path file = folder / "plivet.db";
  const fs::path ballast = folder / "ballast";
  FakeClock clock;
  {
    // Closed by its last connection, the file has no log beside it, which the next opening makes.
    Store first(file, clock);
    count_one(first);
  }
  const std::string filler(1 << 16, 'x');
  for (std::ofstream out(ballast); out << filler;) continue;
  const std::string refusal = failure_of([&] { Store(file, clock); });
  fs::remove(ballast);
  Store store(file, clock);
  count_one(store);
  return fmt::format("{} | {}", refusal, get_setting<int>(store, "count").value_or(0));
}

TEST(StoreOnAFullDisk, SaysSoAndOpensOnceThereIsRoom) {
  // A program with threads cannot give itself a disk of its own, so this test runs again on one.
  constexpr const char* small_disk = "PLIVET_TEST_SMALL_DISK";
  if (auto folder = environment_variable(small_disk)) {
    std::cout << "answer: " << open_full_then_free(*folder) << '\n';
    return;
  }
  TemporaryFolder folder;
  SystemClock clock;
  const std::string disk = folder.path().string();
  const ProcessResult run = run_process(
      {"bwrap",
       {"--dev-bind", "/", "/", "--size", std::to_string(1 << 20), "--tmpfs", disk, "--setenv", small_disk,
        disk, fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=StoreOnAFullDisk.*"}},
      Deadline(clock).within(60s));
  EXPECT_THAT(run.output, HasSubstr("answer: database or disk is full | 2\n")) << run.errors;
}

TEST_F(StoreTest, ValuesKeepTheirTypesAndRange) {
  using Values = std::tuple<uint32_t, std::string, std::optional<std::string>, std::optional<Bucket>, bool>;
  const std::string with_nul("a\0b", 3);
  EXPECT_EQ(store.query_one<Values>("SELECT ?1, ?2, ?3, ?4, 2", UINT32_MAX, with_nul, std::string_view(),
                                    Bucket::spam),
            Values(UINT32_MAX, with_nul, "", Bucket::spam, true));

  constexpr std::string_view mixed = "VALUES (1), (-1), ('2'), (NULL), (3)";
  EXPECT_THAT(store.query_readable<uint32_t>(mixed), ElementsAre(1, 3));
  EXPECT_EQ(failure_of([&] { store.query<uint32_t>(mixed); }), "Integer -1 out of range at index 0");
}

TEST_F(StoreTest, AFailureWhileSteppingIsNeverAShortList) {
  store.run_script(R"(
      DROP TABLE presets;
      CREATE VIEW presets AS SELECT json(column1) AS data, 0 AS created_at FROM (VALUES ('{}'), ('{')))");
  EXPECT_EQ(failure_of([&] { store.query_readable<std::string>("SELECT data FROM presets"); }),
            "malformed JSON");
}

TEST_F(StoreTest, ASettingOfAnotherTypeReadsAsAbsent) {
  for (std::string_view value : {"1", R"("true")", "true x"}) {
    set_setting_json(store, "flag", value);
    EXPECT_EQ(get_setting<bool>(store, "flag"), std::nullopt) << value;
  }
  set_setting_json(store, "flag", "true\n");
  EXPECT_TRUE(get_bool_setting(store, "flag"));
}

TEST_F(StoreTest, AWriteKeepsAsideTheStoredValueThatDoesNotReadWhichItReplaces) {
  const std::string_view damaged[] = {R"({"a":"#ff0000")", R"(["#ff0000"])", R"({"a":1})"};
  for (std::string_view stored : damaged) {
    set_setting_json(store, keys::account_colors, stored);
    EXPECT_EQ(account_colors(store), AccountColors{}) << stored;
    update_setting<AccountColors>(store, keys::account_colors,
                                  [](AccountColors& colors) { colors["b"] = "#00ff00"; });
  }
  set_setting(store, keys::account_colors, AccountColors{{"c", "#0000ff"}});
  EXPECT_EQ(account_colors(store), (AccountColors{{"c", "#0000ff"}}));
  const std::string aside = keys::unreadable(keys::account_colors);
  EXPECT_THAT(get_setting<std::vector<std::string>>(store, aside),
              testing::Optional(testing::ElementsAreArray(damaged)));

  // Emptied too, and over a list of them that no longer reads, which is kept in it.
  set_setting_json(store, aside, "[");
  set_setting_json(store, keys::ai_owed("a"), "[1,");
  set_ai_owed(store, "a", {});
  EXPECT_EQ(setting_json(store, keys::ai_owed("a")), std::nullopt);
  EXPECT_EQ(setting_json(store, keys::unreadable(keys::ai_owed("a"))), R"(["[1,"])");
  set_setting_json(store, keys::account_colors, "{");
  set_setting(store, keys::account_colors, AccountColors{});
  EXPECT_EQ(setting_json(store, aside), R"(["[","{"])");
}

TEST_F(StoreTest, AnAssistantRecordThatDoesNotReadIsNeverSavedOver) {
  const std::string unreadable =
      R"({"schedule_enabled":true,"schedule":{"slots":[],"days":["Mo"]},"provider_id":"x","telegram_chat":7})";
  set_setting_json(store, keys::assistant, unreadable);
  EXPECT_EQ(load_assistant_settings(store), AssistantSettings{});
  EXPECT_EQ(failure_of(
                [&] { update_assistant_settings(store, [](AssistantSettings& s) { s.provider_id = "y"; }); }),
            "réglages de l'assistant illisibles, rien n'est enregistré : leur enregistrement est "
            "incomplet ou abîmé");
  EXPECT_EQ(setting_json(store, keys::assistant), unreadable);

  delete_setting(store, keys::assistant);
  EXPECT_EQ(update_assistant_settings(store, [](AssistantSettings& s) { s.telegram_chat = 7; }).telegram_chat,
            7);
  EXPECT_EQ(load_assistant_settings(store).telegram_chat, 7);
}

TEST_F(StoreTest, ASettingThatCannotBeFetchedIsNotOverwrittenWithDefaults) {
  // Reads fail, and writes would go through.
  store.run_script(R"(
      INSERT INTO settings VALUES ('assistant', '{');
      ALTER TABLE settings RENAME TO kept;
      CREATE VIEW settings AS SELECT key, json(value) AS value FROM kept)");
  EXPECT_EQ(load_assistant_settings(store), AssistantSettings{});
  EXPECT_EQ(failure_of([&] { update_assistant_settings(store, [](AssistantSettings&) { FAIL(); }); }),
            "malformed JSON");
}

TEST_F(StoreTest, TheWatcherAnnouncesOnlyTheWritesOfOtherConnections) {
  Store other(file, clock);
  services.tasks.spawn([services = services] { store_watcher(services); });
  auto events_after_a_look = [&] {
    clock.run_out(1500ms);
    clock.await_timer(1500ms);
    return window.events("store-changed").size();
  };

  clock.await_timer(1500ms);
  count_one(other);
  EXPECT_EQ(events_after_a_look(), 1);
  count_one(store);
  EXPECT_EQ(events_after_a_look(), 1);
  count_one(other);
  count_one(other);
  EXPECT_EQ(events_after_a_look(), 2);
  EXPECT_EQ(events_after_a_look(), 2);
}

struct LegacyDatabase : testing::Test {
  TemporaryFolder roaming;
  FakeClock clock;
  fs::path legacy = roaming.path() / legacy_app_id / legacy_database_name;
  fs::path current = roaming.path() / app_id / database_name;

  LegacyDatabase() {
    fs::create_directories(legacy.parent_path());
    fs::create_directories(current.parent_path());
  }
};

TEST_F(LegacyDatabase, IsCopiedOnceWithWhatItsLogHolds) {
  Store earlier(legacy, clock);
  count_one(earlier);
  copy_legacy_database(current);
  count_one(earlier);
  copy_legacy_database(current);

  Store copy(current, clock);
  EXPECT_EQ(get_setting<int>(copy, "count"), 1);
}

TEST_F(LegacyDatabase, HoldsOnlyWhatTheEarlierProductCommitted) {
  // It stopped in the middle of a transaction that had already reached its file.
  const fs::path writing = roaming.path() / "writing.db";
  Store earlier(writing, clock);
  earlier.run_script(R"(
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
      INSERT INTO settings SELECT 'filler.' || i, printf('%02000d', 0) FROM n;
      PRAGMA journal_mode = DELETE; PRAGMA cache_size = 1; BEGIN;
      UPDATE settings SET value = replace(value, '0', '1'))");
  for (const char* suffix : {"", "-journal"})
    fs::copy_file(writing.string() + suffix, legacy.string() + suffix);
  earlier.run_script("ROLLBACK");

  copy_legacy_database(current);
  Store copy(current, clock);
  EXPECT_EQ(copy.query_one<std::string>("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(
      copy.query_one<int>("SELECT COUNT(*) FROM settings WHERE key LIKE 'filler.%' AND value GLOB '*1*'"), 0);
}

TEST_F(LegacyDatabase, IsCopiedOverADatabaseThatHoldsNothingOfTheUsersAndNeverOverOneThatDoes) {
  Store earlier(legacy, clock);
  count_one(earlier);
  // An agent ran before the desktop ever did; then a desktop whose copy failed made its Important folder.
  const auto opened_by = [&](std::function<void(Store&)> writes) {
    fs::remove(current);
    Store opened(current, clock);
    writes(opened);
    copy_legacy_database(current);
    return get_setting<int>(opened, "count");
  };
  EXPECT_EQ(opened_by([](Store&) {}), 1);
  EXPECT_EQ(opened_by([](Store& store) { ensure_important_folder(store); }), 1);

  EXPECT_EQ(opened_by([](Store& store) { set_setting(store, keys::tray_noticed, true); }), std::nullopt);
  EXPECT_EQ(opened_by([](Store& store) { create_folder(store, "Clients", std::nullopt); }), std::nullopt);
  EXPECT_EQ(opened_by([](Store& store) { store.execute("INSERT INTO stars VALUES ('a', 'INBOX', 1, 0)"); }),
            std::nullopt);
}

TEST_F(LegacyDatabase, IsCopiedWhateverItsPageSizeIntoTheLogOfAnOpenDatabase) {
  for (const int page_size : {1024, 8192, 65536}) {
    SCOPED_TRACE(page_size);
    for (const char* suffix : {"", "-wal", "-shm"}) {
      fs::remove(legacy.string() + suffix);
      fs::remove(current.string() + suffix);
    }
    {
      Store earlier(legacy, clock);
      earlier.run_script(fmt::format(
          "PRAGMA journal_mode = DELETE; PRAGMA page_size = {}; VACUUM; PRAGMA journal_mode = WAL",
          page_size));
      count_one(earlier);
    }
    Store opened(current, clock);
    testing::internal::CaptureStderr();
    copy_legacy_database(current);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(get_setting<int>(opened, "count"), 1);
    EXPECT_EQ(opened.query_one<std::string>("PRAGMA integrity_check"), "ok");
    std::vector<std::string> left;
    for (const auto& file : fs::directory_iterator(current.parent_path()))
      left.push_back(file.path().string());
    EXPECT_THAT(left, testing::IsSubsetOf(std::vector{current.string(), current.string() + "-wal",
                                                      current.string() + "-shm"}));
  }
}

TEST_F(LegacyDatabase, AFailedCopyIsTriedAgainAtTheNextStart) {
  put_file(legacy, "main");
  put_file(legacy.string() + "-wal", "log");
  testing::internal::CaptureStderr();
  copy_legacy_database(current);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), StartsWith("[démarrage] "));
  {
    Store started(current, clock);
    ensure_important_folder(started);
  }

  fs::remove(legacy.string() + "-wal");
  fs::remove(legacy);
  {
    Store earlier(legacy, clock);
    count_one(earlier);
  }
  copy_legacy_database(current);
  Store copy(current, clock);
  EXPECT_EQ(get_setting<int>(copy, "count"), 1);
}

}  // namespace
}  // namespace plivet::test
