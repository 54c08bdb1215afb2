#pragma once

#include <libdbusmenu-glib/server.h>

#include "platform/linux/glib.hpp"
#include "platform/shell.hpp"

namespace plivet::platform {

// A StatusNotifierItem. It is written here because AppIndicator opens the menu on a left click too.
class TrayIcon {
 public:
  TrayIcon(GDBusConnection* bus, Tray tray);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon();

  bool is_shown() const { return shown_; }

 private:
  void publish_menu();
  void publish_item();
  void follow_watcher();
  GVariant* property(std::string_view name) const;

  GDBusConnection* bus_;
  Tray tray_;
  Object<DbusmenuServer> menu_;
  guint registration_ = 0;
  guint watch_ = 0;
  Object<GCancellable> ending_{g_cancellable_new()};
  bool shown_ = false;
};

}  // namespace plivet::platform
