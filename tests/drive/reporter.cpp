#include "drive/reporter.hpp"

#include "base/json.hpp"
#include "base/lists.hpp"

namespace plivet::test {

void Reporter::write_line(std::string_view line) {
  std::lock_guard lock(output_);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

platform::Platform Reporter::intercept_opener(const platform::Platform& platform) {
  return {platform.folders, platform.registry, platform.machine, platform.keyring, platform.notifier, *this,
          platform.window,  platform.installer};
}

void Reporter::emit(std::string_view event, std::string payload) {
  write_line(fmt::format(R"({{"event":{},"payload":{}}})", json::write(event), payload));
}

void Reporter::show(platform::Notification notification) {
  write_line(fmt::format(R"({{"notification":{{"title":{},"body":{},"buttons":{}}}}})",
                         json::write(notification.title), json::write(notification.body),
                         json::write(mapped(notification.buttons, &platform::Notification::Button::label))));
}

void Reporter::open_url(const std::string& url) {
  write_line(fmt::format(R"({{"open":{}}})", json::write(url)));
}

}  // namespace plivet::test
