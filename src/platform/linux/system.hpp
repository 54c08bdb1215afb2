#pragma once

#include "platform/linux/folders.hpp"
#include "platform/linux/installer.hpp"
#include "platform/linux/keyring.hpp"
#include "platform/linux/machine.hpp"
#include "platform/linux/opener.hpp"

namespace plivet::platform {

// What Linux gives a process, with or without a window. Make it before any thread starts: it may write the
// zone's name and the session bus's address in the environment.
class System {
 public:
  System();

  Platform with_desktop(Window& window, Notifier& notifier) {
    return {folders_, registry_, machine_, keyring_, notifier, opener_, window, installer_};
  }
  Platform without_desktop() { return with_desktop(no_desktop_, no_desktop_); }

 private:
  class NoDesktop final : public Window, public Notifier {
    void raise() override {}
    void emit(std::string_view, std::string) override {}
    void show(Notification) override {}
  };

  Folders folders_ = user_folders();
  EmptyRegistry registry_;
  LinuxMachine machine_;
  SystemKeyring keyring_;
  SystemOpener opener_;
  SystemInstaller installer_{folders_.executable};
  NoDesktop no_desktop_;
};

}  // namespace plivet::platform
