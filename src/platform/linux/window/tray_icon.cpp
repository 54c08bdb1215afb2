#include "platform/linux/window/tray_icon.hpp"

#include "platform/linux/window/icon.hpp"
#include "platform/linux/window/main_loop.hpp"
#include "platform/linux/window/texts.hpp"

namespace plivet::platform {
namespace {

constexpr const char* watcher = "org.kde.StatusNotifierWatcher";
constexpr const char* menu_path = "/MenuBar";

// The icon as the protocol wants it: a list of ARGB images.
GVariant* pixmaps_of(std::string_view file) {
  constexpr int size = 64;
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  if (auto image = decode_icon(file, size)) {
    const guint8* rgba = gdk_pixbuf_read_pixels(image.get());
    std::vector<guint8> argb;
    for (int pixel = 0; pixel < size * size; ++pixel, rgba += 4) {
      for (int channel : {3, 0, 1, 2}) argb.push_back(rgba[channel]);
    }
    g_variant_builder_add(&pixmaps, "(ii@ay)", size, size,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
  }
  return g_variant_builder_end(&pixmaps);
}

}  // namespace

TrayIcon::TrayIcon(GDBusConnection* bus, Tray tray) : bus_(bus), tray_(std::move(tray)) {
  publish_menu();
  publish_item();
  follow_watcher();
}

TrayIcon::~TrayIcon() {
  g_cancellable_cancel(ending_.get());
  g_bus_unwatch_name(watch_);
  g_dbus_connection_unregister_object(bus_, registration_);
}

void TrayIcon::publish_menu() {
  Object<DbusmenuMenuitem> root(dbusmenu_menuitem_new());
  for (const Notification::Button& entry : tray_.menu) {
    Object<DbusmenuMenuitem> item(dbusmenu_menuitem_new());
    dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
    connect<guint>(item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                   [&entry](guint) { entry.on_press(); });
    dbusmenu_menuitem_child_append(root.get(), item.get());
  }
  menu_.reset(dbusmenu_server_new(menu_path));
  dbusmenu_server_set_root(menu_.get(), root.get());
}

void TrayIcon::publish_item() {
  static constexpr GDBusInterfaceVTable handlers{
      .method_call =
          [](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
             GDBusMethodInvocation* call, gpointer self) {
            if (g_str_equal(method, "Activate")) guarded(static_cast<TrayIcon*>(self)->tray_.on_click);
            g_dbus_method_invocation_return_value(call, nullptr);
          },
      .get_property = [](GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                         gpointer self) { return static_cast<TrayIcon*>(self)->property(name); },
  };
  Handle<GDBusNodeInfo, g_dbus_node_info_unref> node(
      checked(g_dbus_node_info_new_for_xml, texts::tray_item_xml.data()));
  registration_ = checked(g_dbus_connection_register_object, bus_, "/StatusNotifierItem", node->interfaces[0],
                          &handlers, this, nullptr);
}

// The panel may start after Plivet, or start again.
void TrayIcon::follow_watcher() {
  // Until the panel has taken the item, no icon is shown, and a window hidden then could not come back.
  static constexpr auto registered = [](GObject* bus, GAsyncResult* result, gpointer self) {
    Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
    // A call that the icon's end cancelled has no reply.
    if (reply) static_cast<TrayIcon*>(self)->shown_ = true;
  };
  auto appeared = [](GDBusConnection* bus, const char*, const char*, gpointer data) {
    auto* self = static_cast<TrayIcon*>(data);
    g_dbus_connection_call(bus, watcher, "/StatusNotifierWatcher", watcher, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", g_dbus_connection_get_unique_name(bus)), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, self->ending_.get(), registered, self);
  };
  auto vanished = [](GDBusConnection*, const char*, gpointer self) {
    static_cast<TrayIcon*>(self)->shown_ = false;
  };
  watch_ = g_bus_watch_name_on_connection(bus_, watcher, G_BUS_NAME_WATCHER_FLAGS_NONE, appeared, vanished,
                                          this, nullptr);
}

GVariant* TrayIcon::property(std::string_view name) const {
  if (name == "Category") return g_variant_new_string("Communications");
  if (name == "Id") return g_variant_new_string(g_get_prgname());
  if (name == "Title") return g_variant_new_string(tray_.title.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "IconPixmap") return pixmaps_of(tray_.icon);
  if (name == "ToolTip") return g_variant_new("(sa(iiay)ss)", "", nullptr, tray_.tooltip.c_str(), "");
  if (name == "ItemIsMenu") return g_variant_new_boolean(false);
  if (name == "Menu") return g_variant_new_object_path(menu_path);
  return g_variant_new_string("");
}

}  // namespace plivet::platform
