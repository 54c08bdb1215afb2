#include "app/desktop/page_bridge.hpp"

#include "app/bridge/command_table.hpp"
#include "app/desktop/navigation.hpp"
#include "app/desktop/texts.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::desktop {
namespace {

void open_url(const Services& services, const std::string& url) {
  open_for_page(services.platform.opener, url);
}

bridge::Commands page_commands(platform::Shell& shell, std::function<void(int quit)> ready_to_quit) {
  auto set_title = [&shell](const Services&, const bridge::Arguments& arguments) {
    shell.set_title(arguments.read<std::string>("title"));
    return std::string("null");
  };
  auto answer_quit = [ready_to_quit = std::move(ready_to_quit)](const Services&,
                                                                const bridge::Arguments& arguments) {
    ready_to_quit(arguments.read<int>("quit"));
    return std::string("null");
  };
  bridge::Commands commands = bridge::command_table();
  append(commands, {
                       bridge::command("shell:version", bridge::Async, app_version),
                       bridge::command("shell:open_url", bridge::Async, open_url, "url"),
                       {"shell:set_title", bridge::Sync, {"title"}, set_title},
                       // Not behind a slow command of the serial worker, since a quit waits for it.
                       {"shell:ready_to_quit", bridge::Async, {"quit"}, std::move(answer_quit)},
                   });
  return commands;
}

}  // namespace

PageBridge::PageBridge(platform::Shell& shell, const Services& services, const Frontend& frontend,
                       std::string token, std::function<void(int quit)> ready_to_quit)
    : frontend_(frontend),
      token_(std::move(token)),
      dispatcher_(services, page_commands(shell, std::move(ready_to_quit))) {}

std::string PageBridge::new_token() {
  return hex_encode(random_bytes(32));
}

std::string PageBridge::script(std::string_view token) {
  return fmt::format("({})('{}');", texts::bridge_js, token);
}

void PageBridge::receive(std::string_view message, platform::Reply reply) {
  std::optional<std::string_view> request = text::strip_prefix(message, token_ + '\n');
  std::optional<text::Halves> halves = request ? text::split_last(*request, "\n") : std::nullopt;
  if (!halves) return reply(false, "This page is not allowed to call commands");
  dispatcher_.invoke(halves->first, std::string(halves->second),
                     [this, reply = std::move(reply)](bridge::Answer answer) {
                       reply(answer.ok, answer.ok ? park_if_long(std::move(answer.text)) : answer.text);
                     });
}

platform::Resource PageBridge::serve(std::string_view path) {
  if (auto parked = parked_answers_.lock()->extract(std::string(path)))
    return {std::move(parked.mapped()), "application/json"};
  platform::Resource resource = frontend_.serve(path);
  // The start page is the only document: a page loaded anew will never fetch what the last one left.
  if (resource.content_policy) parked_answers_.lock()->clear();
  return resource;
}

// A reply passes through a JavaScript heap in this process, where eight listings of 20 MB left 300 MB of
// garbage. Fetching is as fast and leaves none, but the development server's page cannot fetch from us.
std::string PageBridge::park_if_long(std::string answer) {
  constexpr std::size_t longest_reply = std::size_t{128} << 10;
  if (answer.size() <= longest_reply || frontend_.origin != own_origin) return answer;
  // One character beyond Latin-1 would make the web view hold the whole text, and every string read from it,
  // at two bytes a character.
  std::string escaped = json::ascii_only(std::move(answer));
  std::string path = "/answers/" + new_token();
  parked_answers_.lock()->emplace(path, std::move(escaped));
  return path;
}

}  // namespace plivet::desktop
