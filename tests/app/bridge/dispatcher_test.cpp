#include "app/bridge/dispatcher.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "app/bridge/command_table.hpp"
#include "base/files.hpp"
#include "base/handle.hpp"
#include "base/text.hpp"
#include "support/imap_peer.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

// The real command table over a throw-away profile, called as the page calls it.
struct Bridge {
  TestApp app;
  bridge::Dispatcher dispatcher{app.services, bridge::command_table()};

  bridge::Answer call(std::string_view name, std::string arguments) {
    std::promise<bridge::Answer> answered;
    dispatcher.invoke(name, std::move(arguments), [&](bridge::Answer answer) { answered.set_value(answer); });
    return answered.get_future().get();
  }
  std::string ok(std::string_view name, std::string arguments = "{}") {
    bridge::Answer answer = call(name, std::move(arguments));
    EXPECT_TRUE(answer.ok) << name << ": " << answer.text;
    return answer.text;
  }
  std::string error(std::string_view name, std::string arguments = "{}") {
    bridge::Answer answer = call(name, std::move(arguments));
    EXPECT_FALSE(answer.ok) << name << " answered " << answer.text;
    return answer.text;
  }
};

constexpr std::string_view star = R"({"accountId":"a","uid":1,"starred":false})";

TEST(Dispatcher, FindsACommandByItsWholeExactName) {
  Bridge bridge;
  EXPECT_EQ(bridge.ok("set_star", std::string(star)), "null");
  for (std::string_view name : {"Set_star", "set_star ", "set_sta", ""}) {
    EXPECT_EQ(bridge.error(name, std::string(star)), fmt::format("Command {} not found", name));
  }
}

TEST(Dispatcher, ACommandOnAMailServerThatFallsSilentEndsWithTheError) {
  Bridge bridge;
  ImapPeer silent({"C: ...", "STOP ANSWERING"});
  store_account(bridge.app, silent.account());
  auto answer = std::async(
      [&] { return bridge.error("list_sent", R"({"accountId":"alice@example.test","limit":50})"); });
  silent.await_end();
  EXPECT_EQ(bridge.app.clock.run_out_for(2min, answer), "délai dépassé en joignant le serveur");
}

TEST(Dispatcher, NamesTheFirstArgumentThatCannotBeRead) {
  Bridge bridge;
  const std::string missing = "command set_star missing required key accountId";
  for (const std::string arguments : {"", "not json", "[]", "null", R"({"uid":1})"}) {
    EXPECT_EQ(bridge.error("set_star", arguments), missing) << arguments;
  }
  // accountId comes before uid in the reading order.
  EXPECT_THAT(bridge.error("set_star", R"({"accountId":null,"uid":-1})"),
              StartsWith("invalid args `accountId` for command `set_star`: "));
  for (std::string_view uid : {"12.0", "-1", "4294967296", "1e400", "\"1\"", "null"}) {
    EXPECT_THAT(bridge.error("set_star", fmt::format(R"({{"accountId":"a","uid":{},"starred":true}})", uid)),
                StartsWith("invalid args `uid` for command `set_star`: "))
        << uid;
  }
  for (std::string_view uid : {"0", "4294967295"}) {
    bridge.ok("set_star", fmt::format(R"({{"accountId":"a","uid":{},"starred":false,"extra":[1]}})", uid));
  }
  EXPECT_THAT(bridge.error("set_star", R"({"accountId":"a","uid":1,"starred":"true"})"),
              StartsWith("invalid args `starred` for command `set_star`: "));
}

// The page sends one when it cuts a text between the two halves of a character such as an emoji.
TEST(Dispatcher, RefusesByItsKeyAnArgumentThatHoldsHalfACharacter) {
  Bridge bridge;
  const std::string refused =
      "invalid args `folder` for command `set_star`: a lone surrogate, half of a character, in a string";
  for (std::string_view half : {R"(\ud83d)", R"(\ude00)", R"(\ud83d\u0041)"}) {
    EXPECT_EQ(bridge.error("set_star", fmt::format(R"({{"accountId":"a","folder":"x{}","uid":1}})", half)),
              refused)
        << half;
  }
  // A key before it that is missing or wrong is the one named.
  EXPECT_EQ(bridge.error("set_star", R"({"folder":"\ud83d","uid":1})"),
            "command set_star missing required key accountId");
  EXPECT_THAT(bridge.error("set_star", R"({"accountId":5,"folder":"\ud83d","uid":1})"),
              StartsWith("invalid args `accountId` for command `set_star`: invalid type: integer `5`"));
  EXPECT_EQ(bridge.ok("set_star", R"({"accountId":"a","folder":"\ud83d\ude00","uid":1,"starred":false})"),
            "null");
  EXPECT_EQ(bridge.ok("list_accounts", R"({"other":"\ud83d"})"), "[]");
}

// Extra keys are ignored whatever they hold, even what no reader takes.
TEST(Dispatcher, RunsWithTheArgumentsBesideAnExtraKeyThatNoReaderTakes) {
  Bridge bridge;
  store_account(bridge.app, {.id = "a"});
  for (std::string_view extra : {R"("\ud83d")", "1e400", R"(["\ude00", 1])"}) {
    const std::string at = fmt::format("2026-03-{}T09:30", 10 + extra.size());
    EXPECT_EQ(
        bridge.ok("set_reminder",
                  fmt::format(R"({{"accountId":"a","uid":4294967295,"at":"{}","note":{}}})", at, extra)),
        "null")
        << extra;
    EXPECT_EQ(bridge.ok("list_reminders"),
              fmt::format(R"([{{"account_id":"a","uid":4294967295,"at":"{}","sent":false}}])", at));
  }
}

// The name of a folder on disk need not be UTF-8, and the page takes only UTF-8.
TEST(Dispatcher, AnswersAFailureThatQuotesBytesThatAreNoTextWithText) {
  Bridge bridge;
  const fs::path home = bridge.app.profile.path() / "Ren\xe9";
  bridge.app.platform.folders.home = home;
  put_file(home / ".cursor/mcp.json", "// mine\n{}");
  const std::string refused = bridge.error("agent_connect", R"({"id":"cursor"})");
  EXPECT_THAT(refused, HasSubstr("Ren\uFFFD/.cursor/mcp.json contient des commentaires"));
  EXPECT_TRUE(text::is_valid_utf8(refused)) << refused;
}

TEST(Dispatcher, TakesAnOptionalNullAsAbsentAndARequiredNullAsWrong) {
  Bridge bridge;
  bridge.ok("set_ai_fallback", R"({"providerId":"local"})");
  EXPECT_EQ(bridge.ok("ai_fallback"), R"("local")");
  bridge.ok("set_ai_fallback", R"({"providerId":null})");
  EXPECT_EQ(bridge.ok("ai_fallback"), "null");
  bridge.ok("set_ai_fallback", R"({"providerId":"local"})");
  bridge.ok("set_ai_fallback");
  EXPECT_EQ(bridge.ok("ai_fallback"), "null");

  const std::string provider = bridge.ok("ai_provider");
  EXPECT_THAT(bridge.error("set_ai_provider", R"({"providerId":null})"),
              StartsWith("invalid args `providerId` for command `set_ai_provider`: "));
  EXPECT_EQ(bridge.ok("ai_provider"), provider);
}

TEST(Dispatcher, AMailForLaterWithoutItsTimeIsRefusedInTheUsersWords) {
  Bridge bridge;
  const std::string mail = R"("mail":{"account_id":"a","to":"b@x","subject":"Devis","body":"Un"})";
  for (const std::string& arguments : {"{" + mail + "}", "{" + mail + R"(,"sendAt":null})"}) {
    EXPECT_EQ(bridge.error("schedule_mail", arguments), "heure d'envoi manquante");
  }
  EXPECT_EQ(bridge.error("schedule_reply", R"({"accountId":"a","uid":1,"body":"Oui"})"),
            "heure d'envoi manquante");
}

TEST(Dispatcher, ReadsEachIdAsItsCommandNamesIt) {
  Bridge bridge;
  for (std::string_view name : {"forget_reply", "cancel_scheduled", "send_scheduled_now"}) {
    EXPECT_THAT(bridge.error(name, R"({"id":"1"})"),
                StartsWith(fmt::format("invalid args `id` for command `{}`", name)));
  }
  for (std::string_view name : {"delete_folder", "delete_preset", "agent_test"}) {
    EXPECT_THAT(bridge.error(name, R"({"id":1})"),
                StartsWith(fmt::format("invalid args `id` for command `{}`", name)));
  }
  EXPECT_EQ(bridge.error("cancel_scheduled", R"({"id":-5})"),
            "cet envoi est déjà parti, ou en train de partir");
  EXPECT_THAT(bridge.app.window.events("scheduled-changed"), IsEmpty());
}

// Ends the wait of a program that reads the pipe, if one has begun it.
bool release_reader(const fs::path& pipe) {
  const int written = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  if (written < 0) return false;
  close(written);
  return true;
}

// An agent's own program, which connecting one may run three times, can take half a minute each time.
TEST(Dispatcher, ConnectingAnAgentHoldsUpNoQuickCommand) {
  Bridge bridge;
  const fs::path tools = bridge.app.profile.path() / "bin", pipe = tools / "pipe";
  put_file(tools / "claude", fmt::format("#!/bin/sh\nread line < '{}'\n", pipe.string()));
  fs::permissions(tools / "claude", fs::perms::owner_all);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string path = environment_variable("PATH").value_or("");
  OnExit restore([&] { setenv("PATH", path.c_str(), 1); });
  setenv("PATH", tools.c_str(), 1);

  auto connected = std::async([&] { return bridge.call("agent_connect", R"({"id":"claude_code"})"); });
  bridge.app.clock.await_timer(30s);
  auto starred = std::async([&] { return bridge.ok("set_star", std::string(star)); });
  OnExit release([&] { release_reader(pipe); });
  wait_until([&] { return starred.wait_for(0s) == std::future_status::ready; });
  EXPECT_EQ(starred.get(), "null");
  EXPECT_EQ(connected.wait_for(0s), std::future_status::timeout);
  wait_until([&] { return release_reader(pipe); });
  EXPECT_TRUE(connected.get().ok);
}

TEST(Dispatcher, RunsACommandWithoutArgumentsWhateverItIsSent) {
  Bridge bridge;
  for (const std::string arguments : {"{}", "[1]", "null", R"({"accountId":7})"}) {
    EXPECT_EQ(bridge.ok("list_accounts", arguments), "[]");
  }
}

}  // namespace
}  // namespace plivet::test
