#include "app/bridge/dispatcher.hpp"

#include "base/text.hpp"

namespace plivet::bridge {
namespace {

// Arguments that are not JSON hold no key, like any other value that is not an object.
json::Document parse_arguments(std::string_view arguments) {
  auto document = best_effort([&] { return json::Document(arguments); });
  return document ? std::move(*document) : json::Document("null");
}

}  // namespace

Dispatcher::Dispatcher(Services services, Commands commands) : services_(std::move(services)) {
  for (Command& command : commands) commands_.emplace(command.name, std::move(command));
}

void Dispatcher::invoke(std::string_view name, std::string arguments, std::function<void(Answer)> respond) {
  auto found = commands_.find(name);
  if (found == commands_.end()) return respond({false, fmt::format("Command {} not found", name)});

  const Command& command = found->second;
  // Numbered as they come: a Sync request may run before the thread of an Async one sent ahead of it begins.
  const uint64_t request = ++received_;
  TaskPool& workers = command.kind == Sync ? serial_worker_ : async_workers_;
  workers.spawn([this, &command, request, arguments = std::move(arguments), respond = std::move(respond)] {
    respond(run(command, arguments, request));
  });
}

void Dispatcher::wait_idle() {
  serial_worker_.wait_idle();
  async_workers_.wait_idle();
}

Answer Dispatcher::run(const Command& command, std::string_view arguments, uint64_t request) const {
  Services asked = services_;
  asked.request = request;
  try {
    json::Document document = parse_arguments(arguments);
    return {true, command.run(asked, Arguments(command.name, document.root()))};
  } catch (const std::exception& error) {
    // A failure may quote a server, or a file's name, in bytes that the page cannot take for text.
    return {false, text::to_valid_utf8(error.what())};
  }
}

}  // namespace plivet::bridge
