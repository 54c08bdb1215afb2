#include "platform/linux/window/notifications.hpp"

#include <libnotify/notify.h>

#include "platform/linux/window/main_loop.hpp"

namespace plivet::platform {
namespace {

bool server_reads_markup() {
  GList* capabilities = notify_get_server_caps();
  OnExit release([&] { g_list_free_full(capabilities, g_free); });
  return g_list_find_custom(capabilities, "body-markup", GCompareFunc(g_strcmp0)) != nullptr;
}

// The text comes from mail, and must not be taken for links or images.
OwnedText body_of(const Notification& notification) {
  const char* text = notification.body.c_str();
  return OwnedText(server_reads_markup() ? g_markup_escape_text(text, -1) : g_strdup(text));
}

void add_action(NotifyNotification* shown, const std::string& id, const Notification::Button& button) {
  using Action = std::function<void()>;
  notify_notification_add_action(
      shown, id.c_str(), button.label.c_str(),
      [](NotifyNotification*, char*, gpointer action) { guarded(*static_cast<Action*>(action)); },
      new Action(button.on_press), [](gpointer action) { delete static_cast<Action*>(action); });
}

}  // namespace

void show_notification(const Notification& notification) {
  if (!notify_is_initted()) notify_init(g_get_application_name());
  Object<NotifyNotification> shown(
      notify_notification_new(notification.title.c_str(), body_of(notification).get(), g_get_prgname()));
  notify_notification_set_hint(shown.get(), "desktop-entry", g_variant_new_string(g_get_prgname()));
  if (notification.on_click)
    add_action(shown.get(), "default", {g_get_application_name(), notification.on_click});
  for (std::size_t index = 0; index < notification.buttons.size(); ++index) {
    add_action(shown.get(), std::to_string(index), notification.buttons[index]);
  }
  checked(notify_notification_show, shown.get());
  // Its buttons work for as long as it lives.
  g_signal_connect(shown.release(), "closed", G_CALLBACK(g_object_unref), nullptr);
}

}  // namespace plivet::platform
