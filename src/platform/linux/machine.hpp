#pragma once

#include "platform/platform.hpp"

namespace plivet::platform {

class LinuxMachine final : public Machine {
 public:
  SystemInfo describe() const override;
};

// Linux has no registry.
class EmptyRegistry final : public Registry {
 public:
  std::vector<std::string> sub_keys(const std::string&) const override { return {}; }
  std::optional<RegistryValue> value(const std::string&, const std::string&) const override {
    return std::nullopt;
  }
};

}  // namespace plivet::platform
