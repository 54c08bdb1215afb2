#pragma once

#include <mutex>

#include "platform/platform.hpp"

namespace plivet::platform {

// The desktop's Secret Service. An entry is the item with the attributes "service" and "username".
class SystemKeyring final : public Keyring {
 public:
  // May set the session bus's address in the environment, so make it before any thread starts.
  SystemKeyring();

  std::optional<std::string> read(const std::string& service, const std::string& entry) override;
  void write(const std::string& service, const std::string& entry, const std::string& value) override;
  void remove(const std::string& service, const std::string& entry) override;

 private:
  // One call at a time: libsecret's session is not safe to open twice, and one unlock prompt is enough.
  std::mutex mutex_;
};

}  // namespace plivet::platform
