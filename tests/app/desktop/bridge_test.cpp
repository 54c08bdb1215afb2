#include <future>
#include <thread>

#include "app/desktop/page_bridge.hpp"
#include "base/json_value.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

// A window whose page only keeps the scripts that it is given.
class ScriptKeepingShell final : public platform::Shell {
 public:
  void raise() override {}
  void emit(std::string_view, std::string) override {}
  void show(platform::Notification) override {}
  void set_title(std::string) override {}
  void quit() override {}
  void reload() override {}
  void run_script(std::string script) override { scripts_.lock()->push_back(std::move(script)); }
  bool become_only_instance(const std::string&, std::function<void()>) override { return true; }
  void open_window(const platform::WindowSettings&, platform::WindowHandlers) override {}
  void hide() override {}
  void show_tray(platform::Tray) override {}
  bool tray_is_shown() const override { return false; }
  void on_end_request(std::function<void()>) override {}
  void run() override {}
  void show_failure(const std::string&, const std::string&) override {}

  std::vector<std::string> scripts() const { return scripts_.copy(); }

  // The value that a script handed over under `id`.
  json::Value handed_over(std::string_view id) const {
    for (std::string_view script : scripts_.copy()) {
      script.remove_prefix(script.find('(') + 1);
      script.remove_suffix(2);
      json::Value answer = json::read<json::Value>(script);
      if (answer["id"] == id) return answer["value"];
    }
    throw std::runtime_error(fmt::format("nothing was handed over as {}", id));
  }

 private:
  Guarded<std::vector<std::string>> scripts_;
};

struct Bridge {
  TestApp app;
  ScriptKeepingShell shell;
  desktop::QuitHandshake handshake;
  desktop::PageBridge bridge{shell, app.services, "token", handshake};

  std::future<std::string> ask_listing(std::string_view arguments) {
    auto replied = std::make_shared<std::promise<std::string>>();
    bridge.receive(fmt::format("token\nlist_messages\n{}", arguments),
                   [replied](bool, std::string text) { replied->set_value(std::move(text)); });
    return replied->get_future();
  }

  // The uids of the rows that the page is given for its request.
  std::vector<uint32_t> listed(std::string_view arguments) {
    const std::string reply = ask_listing(arguments).get();
    const json::Value rows =
        reply.starts_with('#') ? shell.handed_over(reply.substr(1)) : json::read<json::Value>(reply);
    std::vector<uint32_t> uids;
    for (const json::Value& row : rows) uids.push_back(row["uid"].get<uint32_t>());
    return uids;
  }

  void store(uint32_t uid) {
    // Long enough for the listing to be handed over apart from its reply.
    store_mail(
        app.store, "INBOX", uid, true,
        {.account_id = "a", .message_id = fmt::format("{}@x", uid), .body_text = std::string(2000, 'w')});
  }
};

TEST(PageBridge, GivesTheListingReadBeforeThePageAskedOnlyIfNothingWasWrittenSince) {
  Bridge page;
  for (uint32_t uid = 1; uid <= 100; ++uid) page.store(uid);
  const std::string inbox = R"({"accountId":"a","limit":5000})";
  auto prepared = [&](std::string_view arguments) {
    page.bridge.prepare("list_messages", std::string(arguments));
    page.bridge.wait_idle();
  };

  prepared(inbox);
  EXPECT_EQ(page.listed(inbox).size(), 100u);

  prepared(inbox);
  page.store(101);
  EXPECT_EQ(page.listed(inbox).size(), 101u);

  // Taken once: the next request reads afresh.
  prepared(inbox);
  EXPECT_EQ(page.listed(R"({"limit":5000,"accountId":"a"})").size(), 101u);
  page.store(102);
  EXPECT_EQ(page.listed(inbox).size(), 102u);

  prepared(R"({"accountId":"a","limit":3})");
  EXPECT_EQ(page.listed(R"({"accountId":"a","limit":2})"), (std::vector<uint32_t>{102, 101}));
}

// A worker in a transaction, as one whose write waits for another process's writer, keeps the store's lock.
class StoreHeld {
 public:
  explicit StoreHeld(Store& store)
      : holder_([&] {
          store.transaction([&] {
            entered_.set_value();
            released_.get_future().wait();
          });
        }) {
    entered_.get_future().wait();
  }
  ~StoreHeld() { release(); }

  void release() {
    if (!holder_.joinable()) return;
    released_.set_value();
    holder_.join();
  }

 private:
  std::promise<void> entered_, released_;
  std::thread holder_;
};

TEST(PageBridge, NeverKeepsTheWindowWaitingForTheStoresLock) {
  Bridge page;
  page.store(1);
  const std::string inbox = R"({"accountId":"a","limit":5000})";
  page.bridge.prepare("list_messages", inbox);
  page.bridge.wait_idle();

  StoreHeld held(page.app.store);
  // What the window's thread does as the page loads and asks for its listings.
  auto window = std::async(std::launch::async, [&] {
    page.bridge.prepare("list_messages", R"({"accountId":"b","limit":5000})");
    return page.ask_listing(inbox);
  });
  const bool free = window.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  held.release();
  ASSERT_TRUE(free);
  const json::Value rows = json::read<json::Value>(window.get().get());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["uid"], 1);
}

TEST(PageBridge, HandsALongAnswerToNoPageButTheOneThatAskedForIt) {
  Bridge page;
  for (uint32_t uid = 1; uid <= 100; ++uid) page.store(uid);
  const std::string inbox = R"({"accountId":"a","limit":5000})";

  // The listing waits for the store while the page is loaded anew.
  std::promise<void> entered, released;
  std::thread writer([&] {
    page.app.store.transaction([&] {
      entered.set_value();
      released.get_future().wait();
    });
  });
  entered.get_future().wait();
  std::future<std::string> asked_before = page.ask_listing(inbox);
  page.bridge.page_gone();
  released.set_value();
  writer.join();
  asked_before.get();
  EXPECT_THAT(page.shell.scripts(), IsEmpty());

  EXPECT_EQ(page.listed(inbox).size(), 100u);
}

}  // namespace
}  // namespace plivet::test
