#include "app/desktop/page_bridge.hpp"

#include "app/bridge/command_table.hpp"
#include "app/desktop/navigation.hpp"
#include "app/desktop/texts.hpp"
#include "base/encoding.hpp"
#include "base/json.hpp"
#include "base/lists.hpp"
#include "base/memory.hpp"
#include "base/text.hpp"

namespace plivet::desktop {
namespace {

void open_url(const Services& services, const std::string& url) {
  open_for_page(services.platform.opener, url);
}

// WebKit reads a script that only calls a function with a JSON value as fast as JSON.parse would read the
// value. It is the same value but for a "__proto__" key, which a script takes for the object's prototype:
// such a value goes as text, for the page to read.
std::string script_handing_over(std::string_view id, std::string_view json) {
  if (json.find(R"("__proto__")") == std::string_view::npos)
    return fmt::format(R"(__plivetAnswer({{"id":"{}","value":{}}});)", id, json);
  return fmt::format(R"(__plivetAnswer({{"id":"{}","value":JSON.parse({})}});)", id,
                     json::write(std::string(json)));
}

}  // namespace

PageBridge::PageBridge(platform::Shell& shell, const Services& services, std::string token,
                       QuitHandshake& quit)
    : shell_(shell), token_(std::move(token)), quit_(quit), dispatcher_(services, page_commands()) {}

bridge::Commands PageBridge::page_commands() {
  auto set_title = [&shell = shell_](const Services&, const bridge::Arguments& arguments) {
    shell.set_title(arguments.read<std::string>("title"));
    return std::string("null");
  };
  auto listening_for_quit = [this](const Services&, const bridge::Arguments&) {
    page_listens();
    return std::string("null");
  };
  auto ready_to_quit = [&quit = quit_](const Services&, const bridge::Arguments& arguments) {
    quit.page_ready(arguments.read<int>("quit"),
                    arguments.read<std::optional<bool>>("unsent").value_or(false));
    return std::string("null");
  };
  bridge::Commands commands = bridge::command_table();
  append(commands, {
                       bridge::command("shell:version", bridge::Async, app_version),
                       bridge::command("shell:open_url", bridge::Async, open_url, "url"),
                       {"shell:set_title", bridge::Sync, {"title"}, set_title},
                       // Not behind a slow command of the serial worker, since a quit waits for them.
                       {"shell:listening_for_quit", bridge::Async, {}, listening_for_quit},
                       {"shell:ready_to_quit", bridge::Async, {"quit"}, ready_to_quit},
                   });
  return commands;
}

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
                       reply(answer.ok, answer.ok ? hand_over_if_long(std::move(answer.text)) : answer.text);
                     });
}

void PageBridge::page_gone() {
  page_.lock()->listening = false;
  quit_.page_gone();
}

// The page says so once its scripts have run, its listeners in place.
void PageBridge::page_listens() {
  quit_.page_listens();
  auto page = page_.lock();
  page->listening = true;
  if (page->mail_to_open) shell_.emit("open-mail", *std::exchange(page->mail_to_open, std::nullopt));
}

void PageBridge::emit(std::string_view event, std::string payload) {
  auto page = page_.lock();
  // The latest one asked for is the one that the user expects to see.
  if (event == "open-mail" && !page->listening) {
    page->mail_to_open = std::move(payload);
    return;
  }
  shell_.emit(event, std::move(payload));
}

// A reply passes through a JavaScript heap in this process, where eight listings of 20 MB left 300 MB of
// garbage, and a fetch of our own scheme comes in pieces of a few kilobytes: a long answer goes over as a
// script, whole, and the reply only names it.
std::string PageBridge::hand_over_if_long(std::string answer) {
  constexpr std::size_t longest_reply = std::size_t{128} << 10;
  if (answer.size() <= longest_reply) return answer;
  // One character beyond Latin-1 would make the web view hold the whole text, and every string read from it,
  // at two bytes a character.
  std::string escaped = json::ascii_only(std::move(answer));
  std::string id = new_token();
  shell_.run_script(script_handing_over(id, escaped));
  // The rows that such an answer was written from are freed by now, in small pieces that the allocator would
  // keep in the arena of the thread that read them.
  give_back_freed_memory();
  return "#" + id;
}

}  // namespace plivet::desktop
