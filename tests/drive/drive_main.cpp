// plivet-drive: the real commands, folders, store and keyring, without a window. It reads lines
//
//   {"id":1,"command":"list_accounts","args":{}}
//
// and writes {"id":1,"ok":…} or {"id":1,"error":"…"}, among the lines of the Reporter. It ends once its input
// has ended and every request is answered.

#include <iostream>

#include "app/bridge/command_table.hpp"
#include "app/bridge/dispatcher.hpp"
#include "app/startup/application.hpp"
#include "base/text.hpp"
#include "drive/options.hpp"
#include "drive/reporter.hpp"
#include "platform/linux/system.hpp"

namespace plivet::test {
namespace {

void report(Reporter& reporter, std::string_view id, const bridge::Answer& answer) {
  reporter.write_line(answer.ok ? fmt::format(R"({{"id":{},"ok":{}}})", id, answer.text)
                                : fmt::format(R"({{"id":{},"error":{}}})", id, json::write(answer.text)));
}

void take_request(std::string_view line, bridge::Dispatcher& dispatcher, Reporter& reporter) {
  std::string id = "null";
  try {
    json::Document document(line);
    json::Node request = document.root();
    if (auto given = request.find("id")) id = given->text();
    std::string_view command = value_or_fail(request.find("command"), "missing field `command`").string();
    std::optional<json::Node> arguments = request.find("args");
    dispatcher.invoke(command, arguments ? arguments->text() : "{}",
                      [&reporter, id](const bridge::Answer& answer) { report(reporter, id, answer); });
  } catch (const Error& error) {
    report(reporter, id, {false, error.what()});
  }
}

void drive(int argc, char** argv) {
  platform::System system;
  Options options(argc, argv);
  SystemClock clock;
  Reporter reporter;
  platform::Platform platform = reporter.intercept_opener(system.with_desktop(reporter, reporter));
  Application application({clock, *options.http, platform, options.maker}, Application::Role::owner);
  if (options.background) application.start_background_work();

  bridge::Dispatcher dispatcher(application.services(), bridge::command_table());
  std::ios::sync_with_stdio(false);
  for (std::string line; std::getline(std::cin, line);) {
    if (!text::is_blank(line)) take_request(line, dispatcher, reporter);
  }
  dispatcher.wait_idle();
  // What a command left to do after answering, such as filing the copy of a sent mail.
  application.services().tasks.wait_idle();
}

}  // namespace
}  // namespace plivet::test

int main(int argc, char** argv) {
  return plivet::best_effort("plivet-drive", [&] { plivet::test::drive(argc, argv); }) ? 0 : 1;
}
