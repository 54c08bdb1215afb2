#pragma once

#include <semaphore>

#include "base/handle.hpp"
#include "base/time.hpp"
#include "platform/platform.hpp"

namespace plivet::platform {

// The desktop's Secret Service. An entry is the item with the attributes "service" and "username".
class SystemKeyring final : public Keyring {
 public:
  // May set the session bus's address in the environment, so make it before any thread starts. A call that
  // waits longer than `turn_limit` for another one, held by an unlock prompt left open, fails as locked.
  explicit SystemKeyring(Duration turn_limit = 30s);

  std::optional<std::string> read(const std::string& service, const std::string& entry) override;
  void write(const std::string& service, const std::string& entry, const std::string& value) override;
  void remove(const std::string& service, const std::string& entry) override;

 private:
  static void end_turn(std::binary_semaphore* turn) { turn->release(); }
  using Turn = Handle<std::binary_semaphore, end_turn>;
  Turn take_turn();

  // One call at a time: libsecret's session is not safe to open twice, and one unlock prompt is enough.
  std::binary_semaphore turn_{1};
  Duration turn_limit_;
};

}  // namespace plivet::platform
