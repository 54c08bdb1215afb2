#pragma once

#include "platform/platform.hpp"

namespace plivet::platform {

// A package is the new executable, or a zip archive that holds it under the name "plivet".
class SystemInstaller final : public Installer {
 public:
  explicit SystemInstaller(fs::path executable) : executable_(std::move(executable)) {}
  void install(std::string_view package) override;

 private:
  fs::path executable_;
};

}  // namespace plivet::platform
