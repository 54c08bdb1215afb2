#include "app/desktop/page_bridge.hpp"

#include "app/bridge/command_table.hpp"
#include "app/desktop/navigation.hpp"
#include "app/desktop/texts.hpp"
#include "base/encoding.hpp"
#include "base/json.hpp"
#include "base/json_value.hpp"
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

// Unsorted mail changes bucket as it grows old, which writes nothing: an answer read long before the page
// asks for it is read again.
constexpr Duration prepared_answers_last = 1min;

bool same_arguments(std::string_view one, std::string_view other) {
  return one == other || json::try_read<json::Value>(one) == json::try_read<json::Value>(other);
}

}  // namespace

PageBridge::PageBridge(platform::Shell& shell, const Services& services, std::string token,
                       QuitHandshake& quit)
    : shell_(shell),
      store_(services.store),
      token_(std::move(token)),
      quit_(quit),
      dispatcher_(services, page_commands()) {}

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
  const uint64_t page = page_.lock()->loaded_before;
  if (answer_if_prepared(halves->first, halves->second, reply, page)) return;
  run(halves->first, std::string(halves->second), std::move(reply), page);
}

void PageBridge::run(std::string_view command, std::string arguments, platform::Reply reply, uint64_t page) {
  dispatcher_.invoke(command, std::move(arguments),
                     [this, reply = std::move(reply), page](bridge::Answer answer) {
                       send(outgoing(std::move(answer)), reply, page);
                     });
}

void PageBridge::prepare(std::string_view command, std::string arguments) {
  uint64_t number = 0;
  {
    auto prepared = prepared_.lock();
    number = ++prepared_count_;
    prepared->push_back({number, std::string(command), arguments, {}, std::nullopt, {}, std::nullopt});
  }
  // The revision waits for the store's lock, which a worker holds for as long as another process's writer
  // keeps it waiting: it is read apart from the window's thread, before the command starts.
  dispatcher_.run_apart([this, number, command = std::string(command), arguments = std::move(arguments)] {
    const Store::Revision revision = store_.revision();
    {
      auto prepared = prepared_.lock();
      auto found = std::ranges::find(*prepared, number, &Prepared::number);
      if (found == prepared->end()) return;
      found->revision = revision;
    }
    dispatcher_.invoke(command, arguments,
                       [this, number](bridge::Answer answer) { prepared_read(number, std::move(answer)); });
  });
}

// Read before the page asked, an answer is the one that the page would be given now only if nothing has been
// written since. One that is still being read answers the request once it is.
bool PageBridge::answer_if_prepared(std::string_view command, std::string_view arguments,
                                    const platform::Reply& reply, uint64_t page) {
  std::optional<Prepared> taken;
  {
    auto prepared = prepared_.lock();
    const Instant now = store_.clock().now();
    std::erase_if(*prepared, [&](const Prepared& one) {
      return one.outgoing && now - one.read_at > prepared_answers_last;
    });
    auto found = std::ranges::find_if(*prepared, [&](const Prepared& one) {
      return one.command == command && !one.waiting && same_arguments(one.arguments, arguments);
    });
    if (found == prepared->end()) return false;
    if (!found->outgoing) {
      found->waiting = Asker{reply, page};
      return true;
    }
    if (found->outgoing->ok) taken = std::move(*found);
    prepared->erase(found);
  }
  if (!taken) return false;
  // Apart from the window's thread, as it waits for the store's lock.
  dispatcher_.run_apart([this, taken = std::move(*taken), reply, page]() mutable {
    if (store_.revision() == taken.revision) return send(std::move(*taken.outgoing), reply, page);
    run(taken.command, std::move(taken.arguments), reply, page);
  });
  return true;
}

void PageBridge::prepared_read(uint64_t number, bridge::Answer answer) {
  Outgoing ready = outgoing(std::move(answer));
  std::optional<Prepared> asked;
  {
    auto prepared = prepared_.lock();
    auto found = std::ranges::find(*prepared, number, &Prepared::number);
    if (found == prepared->end()) return;
    if (!found->waiting) {
      found->outgoing = std::move(ready);
      found->read_at = store_.clock().now();
      return;
    }
    asked = std::move(*found);
    prepared->erase(found);
  }
  Asker& asker = *asked->waiting;
  if (ready.ok && store_.revision() == asked->revision)
    return send(std::move(ready), asker.reply, asker.page);
  run(asked->command, std::move(asked->arguments), std::move(asker.reply), asker.page);
}

void PageBridge::send(Outgoing outgoing, const platform::Reply& reply, uint64_t page) {
  if (outgoing.script && page_.lock()->loaded_before == page) shell_.run_script(std::move(*outgoing.script));
  reply(outgoing.ok, std::move(outgoing.reply));
}

void PageBridge::page_gone() {
  {
    auto page = page_.lock();
    page->listening = false;
    ++page->loaded_before;
  }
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
PageBridge::Outgoing PageBridge::outgoing(bridge::Answer answer) {
  constexpr std::size_t longest_reply = std::size_t{128} << 10;
  if (!answer.ok || answer.text.size() <= longest_reply)
    return {answer.ok, std::move(answer.text), std::nullopt};
  std::string id = new_token();
  // One character beyond Latin-1 would make the web view hold the whole text, and every string read from it,
  // at two bytes a character.
  std::string script = script_handing_over(id, json::ascii_only(std::move(answer.text)));
  // The rows that such an answer was written from are freed by now, in small pieces that the allocator would
  // keep in the arena of the thread that read them.
  give_back_freed_memory();
  return {true, "#" + id, std::move(script)};
}

}  // namespace plivet::desktop
