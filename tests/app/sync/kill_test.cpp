#include "app/store/accounts.hpp"
#include "app/store/identity.hpp"
#include "app/store/secrets.hpp"
#include "platform/linux/keyring.hpp"
#include "sorting.hpp"
#include "support/private_keyring.hpp"

namespace plivet::test {
namespace {

constexpr uint32_t mail_count = 500;
constexpr uint32_t window_size = 60;

// A passage in a process of its own, which is killed when this is destroyed.
class DrivenPassage {
 public:
  DrivenPassage(const fs::path& data, const HttpPeer& web)
      : drive_({"env", {"APPDATA=" + data.string(), PLIVET_DRIVE, "--services", web.url()}}) {
    drive_.write(
        fmt::format(R"({{"id":1,"command":"sync_account","args":{{"accountId":"{}","providerId":"{}",)"
                    R"("limit":{},"force":false}}}})"
                    "\n",
                    alice, ScriptedModel::provider_id, window_size));
  }

  // False once the passage has answered instead.
  bool await_progress() {
    last_line_ = drive_.read_line(Deadline(clock_).within(2min)).value();
    return last_line_.starts_with(R"({"event")");
  }

  std::string finish() {
    while (await_progress()) continue;
    return last_line_;
  }

 private:
  SystemClock clock_;
  ChildProcess drive_;
  std::string last_line_;
};

struct KilledPassage : ServedInbox {
  KilledPassage() {
    PrivateKeyring::instance();
    platform::SystemKeyring secrets;
    store::write_secret(secrets, store::password_entry(alice), "secret");
    store::write_secret(secrets, store::api_key_entry(ScriptedModel::provider_id), "key");
    deliver_many(mail_count);
  }

  // Kills a first passage when `await` returns, and checks what the next one makes of it.
  void interrupt(const std::function<void(DrivenPassage&, Store&)>& await) {
    TemporaryFolder data;
    fs::create_directory(data.path() / store::app_id);
    Store database(data.path() / store::app_id / store::database_name, clock);
    store::save_account(database, account);
    {
      DrivenPassage killed(data.path(), web);
      await(killed, database);
    }
    EXPECT_THAT(DrivenPassage(data.path(), web).finish(), HasSubstr(R"("errors":[],"ai_unavailable":null)"));
    EXPECT_THAT(store::local_uids(database, alice, inbox_folder), SizeIs(mail_count));
    EXPECT_THAT(store::unsorted_uids(database, alice, window_size), IsEmpty());
  }
};

TEST_F(KilledPassage, IsMadeGoodByTheNextWhereverItStopped) {
  bool running = true;
  for (int steps = 1; running; ++steps) {
    SCOPED_TRACE(steps);
    interrupt([&](DrivenPassage& passage, Store&) {
      for (int step = 0; step < steps && running; ++step) running = passage.await_progress();
    });
  }
  // Older mail is fetched without a word of progress.
  interrupt([](DrivenPassage&, Store& database) {
    wait_until([&] { return store::local_uids(database, alice, inbox_folder).size() > window_size; });
  });
}

}  // namespace
}  // namespace plivet::test
