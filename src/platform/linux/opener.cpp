#include "platform/linux/opener.hpp"

#include "platform/linux/glib.hpp"

namespace plivet::platform {
namespace {

std::string uri_of(const fs::path& file) {
  return OwnedText(checked(g_filename_to_uri, fs::absolute(file).c_str(), nullptr)).get();
}

void select_in_file_manager(const std::string& uri) {
  constexpr int time_limit_ms = 5000;
  Object<GDBusConnection> bus(checked(g_bus_get_sync, G_BUS_TYPE_SESSION, nullptr));
  const char* uris[] = {uri.c_str(), nullptr};
  Variant reply(checked(g_dbus_connection_call_sync, bus.get(), "org.freedesktop.FileManager1",
                        "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
                        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, time_limit_ms,
                        nullptr));
}

}  // namespace

void SystemOpener::open_url(const std::string& url) {
  checked(g_app_info_launch_default_for_uri, url.c_str(), nullptr);
}

void SystemOpener::open_file(const fs::path& file) {
  open_url(uri_of(file));
}

void SystemOpener::reveal_file(const fs::path& file) {
  // Not every file manager can select a file, but any can open its folder.
  if (!best_effort([&] { select_in_file_manager(uri_of(file)); })) open_file(file.parent_path());
}

}  // namespace plivet::platform
