#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/subscription.hpp"

// What Plivet needs of the operating system. Every call may come from any thread, and fails by throwing.
namespace plivet::platform {

// The user's standard folders; one is absent only when nothing resolves it.
struct Folders {
  std::optional<fs::path> roaming_data;
  std::optional<fs::path> local_data;
  std::optional<fs::path> settings;  // where other applications keep theirs
  std::optional<fs::path> home;
  std::optional<fs::path> downloads;
  fs::path temporary;
  fs::path executable;  // this program's own file
};

class Keyring {
 public:
  virtual ~Keyring() = default;
  // Nothing means that there is no such entry. A keyring that is locked or missing fails.
  virtual std::optional<std::string> read(const std::string& service, const std::string& entry) = 0;
  virtual void write(const std::string& service, const std::string& entry, const std::string& value) = 0;
  // Succeeds when there is no such entry.
  virtual void remove(const std::string& service, const std::string& entry) = 0;
};

struct Notification {
  struct Button {
    std::string label;
    std::function<void()> on_press;
  };

  std::string title;  // plain text, like the body
  std::string body;
  // The callbacks may run on the window's thread, so they must not block.
  std::vector<Button> buttons;
  std::function<void()> on_click;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void show(Notification notification) = 0;
};

// Hands things to the user's default programs.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual void open_url(const std::string& url) = 0;
  virtual void open_file(const fs::path& file) = 0;
  // Shows the file in the file manager.
  virtual void reveal_file(const fs::path& file) = 0;
};

// The main window. In a process that has none, these do nothing.
class Window {
 public:
  virtual ~Window() = default;
  // Unminimises, shows and focuses it.
  virtual void raise() = 0;
  // Sends an event to the page, and never fails. The payload is JSON.
  virtual void emit(std::string_view event, std::string payload) = 0;
};

class Installer {
 public:
  virtual ~Installer() = default;
  // Puts a verified update package in this program's place, and ends the process with code 0 to start it
  // again with the same arguments. It comes back only by failing.
  virtual void install(std::string_view package) = 0;
};

struct RegistryValue {
  // A text, expandable or not, is in UTF-16.
  enum class Type { text, binary, little_endian_number, big_endian_number, other };

  Type type = Type::other;
  std::string bytes;
};

// The current user's part of the Windows registry, with backslashes in its paths. What cannot be read is
// absent, and nothing fails.
class Registry {
 public:
  virtual ~Registry() = default;
  virtual std::vector<std::string> sub_keys(const std::string& path) const = 0;
  virtual std::optional<RegistryValue> value(const std::string& path, const std::string& name) const = 0;
};

// What the system does not tell stays empty.
struct SystemInfo {
  std::string cpu_name;
  uint32_t cpu_threads = 0;
  uint64_t memory_bytes = 0;
  std::string os;
  std::string arch;
};

class Machine {
 public:
  virtual ~Machine() = default;
  virtual SystemInfo describe() const = 0;
};

// Standard input, for a process that serves requests on it, and standard output for its answers. The input
// ends as a closed input does once the system asks the process to end (a `kill`, Ctrl+C, a terminal that
// goes); asked a second time, the process ends at once.
class RequestInput {
 public:
  virtual ~RequestInput() = default;
  // It gives one line at a time, so that no line read ahead is served once the end is asked.
  virtual std::istream& stream() = 0;
  // Writes each answer whole when flushed. Once the end is asked, a client that stops reading no longer holds
  // the process: the answer is given up, and the stream fails.
  virtual std::ostream& answers() = 0;
  // `handler` runs on a thread of its own at that request, while the last line read may still be served.
  virtual Subscription on_end_request(std::function<void()> handler) = 0;
};

struct Platform {
  Folders folders;
  const Registry& registry;
  const Machine& machine;
  Keyring& keyring;
  Notifier& notifier;
  Opener& opener;
  Window& window;
  Installer& installer;
};

}  // namespace plivet::platform
