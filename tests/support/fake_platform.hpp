#pragma once

#include <functional>
#include <map>

#include "base/lists.hpp"
#include "base/tasks.hpp"
#include "base/text.hpp"
#include "platform/platform.hpp"

// Stand-ins that remember what they were asked.
namespace plivet::test {

class MemoryKeyring final : public platform::Keyring {
 public:
  // Runs before each read, on the reading thread: what the user might do while a task opens its session.
  std::function<void()> before_read;
  // Runs before each write, which it may refuse by throwing, as a keyring left locked does.
  std::function<void()> before_write;

  std::optional<std::string> read(const std::string& service, const std::string& entry) override {
    if (before_read) before_read();
    auto entries = entries_.lock();
    auto found = entries->find({service, entry});
    return found == entries->end() ? std::nullopt : std::optional(found->second);
  }
  void write(const std::string& service, const std::string& entry, const std::string& value) override {
    if (before_write) before_write();
    (*entries_.lock())[{service, entry}] = value;
  }
  void remove(const std::string& service, const std::string& entry) override {
    entries_.lock()->erase({service, entry});
  }

 private:
  Guarded<std::map<std::pair<std::string, std::string>, std::string>> entries_;
};

class RecordingNotifier final : public platform::Notifier {
 public:
  void show(platform::Notification notification) override {
    shown_.lock()->push_back(std::move(notification));
  }
  std::vector<platform::Notification> shown() const { return shown_.copy(); }

 private:
  Guarded<std::vector<platform::Notification>> shown_;
};

class RecordingOpener final : public platform::Opener {
 public:
  void open_url(const std::string& url) override { opened_.lock()->push_back(url); }
  void open_file(const fs::path& file) override { opened_.lock()->push_back(file); }
  void reveal_file(const fs::path& file) override { revealed_.lock()->push_back(file); }

  std::vector<std::string> opened() const { return opened_.copy(); }
  std::vector<std::string> revealed() const { return revealed_.copy(); }

 private:
  Guarded<std::vector<std::string>> opened_;
  Guarded<std::vector<std::string>> revealed_;
};

class RecordingWindow final : public platform::Window {
 public:
  void raise() override { ++*raised_.lock(); }
  void emit(std::string_view event, std::string payload) override {
    (*events_.lock())[std::string(event)].push_back(std::move(payload));
  }

  int times_raised() const { return raised_.copy(); }
  // The JSON payload of each such event so far.
  std::vector<std::string> events(const std::string& event) const { return events_.copy()[event]; }

 private:
  Guarded<int> raised_;
  Guarded<std::map<std::string, std::vector<std::string>>> events_;
};

class RecordingInstaller final : public platform::Installer {
 public:
  void install(std::string_view package) override { installed_.lock()->emplace_back(package); }
  std::vector<std::string> installed() const { return installed_.copy(); }

 private:
  Guarded<std::vector<std::string>> installed_;
};

class MemoryRegistry final : public platform::Registry {
 public:
  void set(const std::string& path, const std::string& name, platform::RegistryValue value) {
    values_[{path, name}] = std::move(value);
  }

  std::vector<std::string> sub_keys(const std::string& path) const override {
    std::vector<std::string> names;
    for (const auto& entry : values_) {
      if (auto below = text::strip_prefix(entry.first.first, path + '\\')) {
        append_unique(names, std::string(below->substr(0, below->find('\\'))));
      }
    }
    return names;
  }
  std::optional<platform::RegistryValue> value(const std::string& path,
                                               const std::string& name) const override {
    auto found = values_.find({path, name});
    return found == values_.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  std::map<std::pair<std::string, std::string>, platform::RegistryValue> values_;
};

class OrdinaryMachine final : public platform::Machine {
 public:
  platform::SystemInfo describe() const override {
    return {"Test CPU", 8, uint64_t{16} << 30, "linux", "x86_64"};
  }
};

}  // namespace plivet::test
