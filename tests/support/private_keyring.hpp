#pragma once

#include "base/clock.hpp"
#include "base/process.hpp"
#include "support/files.hpp"

namespace plivet::test {

// A real, empty, unlocked keyring on a session bus of its own, which this process and its children then use.
class PrivateKeyring {
 public:
  // GLib keeps its bus connection for the life of the process, so there is one bus for all tests.
  static PrivateKeyring& instance();

  void lock();
  // Starts the keyring again, unlocked and with its entries.
  void restart();

 private:
  PrivateKeyring();
  void gdbus(std::vector<std::string> arguments);

  SystemClock clock_;
  TemporaryFolder home_;
  ChildProcess bus_;
  std::optional<ChildProcess> daemon_;
};

// Stands in for the desktop's prompter on the private keyring's bus, and leaves every unlock prompt open, as
// a user away from the screen does.
class UnansweredPrompts {
 public:
  UnansweredPrompts();
  ~UnansweredPrompts();

  // Returns once the keyring has opened a prompt.
  void await_one();

 private:
  struct Prompter;
  std::unique_ptr<Prompter> prompter_;
};

}  // namespace plivet::test
