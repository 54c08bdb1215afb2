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

}  // namespace plivet::test
