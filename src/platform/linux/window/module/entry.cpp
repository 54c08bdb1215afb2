#include "platform/linux/window/gtk_shell.hpp"

extern "C" plivet::platform::Shell* plivet_create_shell() {
  return new plivet::platform::GtkShell;
}
