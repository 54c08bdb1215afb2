#include "app/bridge/dispatcher.hpp"

#include "base/json_value.hpp"
#include "base/text.hpp"

namespace plivet::bridge {
namespace {

struct Parsed {
  json::Document document;
  Refused refused;
};

// Arguments that are not JSON hold no key, like any other value that is not an object. But a text that holds
// half of a character, a lone surrogate, such as a text cut inside an emoji, or a number beyond a double, is
// JSON that the page can send and that no reader takes: such a value is refused by its key when the command
// comes to read it, so that a key before it that is missing or wrong is still the one named, and one that the
// command does not read is ignored as any other extra key.
Parsed parse_arguments(const Command& command, std::string_view arguments) {
  try {
    return {json::Document(arguments), {}};
  } catch (const json::ReadError& error) {
    const json::Value exact = json::try_read_exact(arguments).value_or(nullptr);
    json::Value read = exact.is_object() ? json::Value::object() : json::Value(nullptr);
    Refused refused;
    for (std::string_view key : command.keys) {
      const auto value = exact.find(std::string(key));
      if (value == exact.end()) continue;
      if (json::try_read<json::Value>(json::write(*value))) {
        read[std::string(key)] = *value;
        continue;
      }
      refused.emplace(key, json::holds_half_character(*value)
                               ? "a lone surrogate, half of a character, in a string"
                               : error.what());
    }
    return {json::Document(json::write(read)), std::move(refused)};
  }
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

void Dispatcher::run_apart(std::function<void()> work) {
  async_workers_.spawn(std::move(work));
}

void Dispatcher::wait_idle() {
  serial_worker_.wait_idle();
  async_workers_.wait_idle();
}

Answer Dispatcher::run(const Command& command, std::string_view arguments, uint64_t request) const {
  Services asked = services_;
  asked.request = request;
  try {
    const Parsed parsed = parse_arguments(command, arguments);
    return {true, command.run(asked, Arguments(command.name, parsed.document.root(), parsed.refused))};
  } catch (const std::exception& error) {
    // A failure may quote a server, or a file's name, in bytes that the page cannot take for text.
    return {false, text::to_valid_utf8(error.what())};
  }
}

}  // namespace plivet::bridge
