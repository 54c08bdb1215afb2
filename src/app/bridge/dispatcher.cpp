#include "app/bridge/dispatcher.hpp"

#include "base/json_value.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::bridge {
namespace {

// Follows the arguments object through its text, to tell in which member's value the text stops being JSON.
class BrokenMember final : public nlohmann::json_sax<json::Value> {
 public:
  bool null() override { return value_read(); }
  bool boolean(bool) override { return value_read(); }
  bool number_integer(number_integer_t) override { return value_read(); }
  bool number_unsigned(number_unsigned_t) override { return value_read(); }
  bool number_float(number_float_t, const string_t&) override { return value_read(); }
  bool string(string_t&) override { return value_read(); }
  bool binary(binary_t&) override { return value_read(); }
  bool start_object(std::size_t) override { return ++depth_, true; }
  bool start_array(std::size_t) override { return ++depth_, true; }
  bool end_object() override { return --depth_, value_read(); }
  bool end_array() override { return --depth_, value_read(); }
  bool key(string_t& key) override {
    if (depth_ == 1) member_ = key;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    broken_ = member_;
    half_a_character_ = std::string_view(error.what()).find("surrogate") != std::string_view::npos;
    return false;
  }

  const std::optional<std::string>& broken() const { return broken_; }
  bool half_a_character() const { return half_a_character_; }

 private:
  bool value_read() {
    if (depth_ == 1) member_.reset();
    return true;
  }

  int depth_ = 0;
  std::optional<std::string> member_;  // whose value is being read
  std::optional<std::string> broken_;
  bool half_a_character_ = false;
};

// Arguments that are not JSON hold no key, like any other value that is not an object. But a text that holds
// half of a character, a lone surrogate, is JSON that the page can send and that no reader takes: the
// argument that holds it is refused by name.
json::Document parse_arguments(const Command& command, std::string_view arguments) {
  try {
    return json::Document(arguments);
  } catch (const json::ReadError& error) {
    BrokenMember follower;
    json::Value::sax_parse(arguments, &follower);
    if (const std::optional<std::string>& key = follower.broken(); key && contains(command.keys, *key)) {
      fail("invalid args `{}` for command `{}`: {}", *key, command.name,
           follower.half_a_character() ? "a lone surrogate, half of a character, in a string" : error.what());
    }
    return json::Document("null");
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

void Dispatcher::wait_idle() {
  serial_worker_.wait_idle();
  async_workers_.wait_idle();
}

Answer Dispatcher::run(const Command& command, std::string_view arguments, uint64_t request) const {
  Services asked = services_;
  asked.request = request;
  try {
    json::Document document = parse_arguments(command, arguments);
    return {true, command.run(asked, Arguments(command.name, document.root()))};
  } catch (const std::exception& error) {
    // A failure may quote a server, or a file's name, in bytes that the page cannot take for text.
    return {false, text::to_valid_utf8(error.what())};
  }
}

}  // namespace plivet::bridge
