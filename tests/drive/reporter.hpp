#pragma once

#include <mutex>

#include "platform/platform.hpp"

namespace plivet::test {

// Stands in for the desktop, and tells on standard output what it was asked, one JSON object on each line.
class Reporter final : public platform::Window, public platform::Notifier, public platform::Opener {
 public:
  void write_line(std::string_view line);
  // The same platform, except that what it would open is reported.
  platform::Platform intercept_opener(const platform::Platform& platform);

  void raise() override {}
  void emit(std::string_view event, std::string payload) override;
  void show(platform::Notification notification) override;
  void open_url(const std::string& url) override;
  void open_file(const fs::path& file) override { open_url(file); }
  void reveal_file(const fs::path& file) override { open_url(file); }

 private:
  std::mutex output_;
};

}  // namespace plivet::test
