#pragma once

#include "platform/platform.hpp"

namespace plivet::platform {

// The desktop's default handlers. No shell is involved.
class SystemOpener final : public Opener {
 public:
  void open_url(const std::string& url) override;
  void open_file(const fs::path& file) override;
  void reveal_file(const fs::path& file) override;
};

}  // namespace plivet::platform
