#include "platform/linux/window/gtk_shell.hpp"

#include <glib-unix.h>
#include <malloc.h>

#include <clocale>
#include <csignal>

#include "platform/linux/window/icon.hpp"
#include "platform/linux/window/main_loop.hpp"
#include "platform/linux/window/notifications.hpp"

namespace plivet::platform {
namespace {

// A start without a screen, as from a terminal on another machine, needs none to bring up the Plivet that
// runs. Answers whether one ran.
bool hand_over_without_screen(const std::string& application_id) {
  // Unlike a GtkApplication, which opens the screen as it registers.
  Object<GApplication> application(g_application_new(application_id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  if (!g_application_register(application.get(), nullptr, nullptr) ||
      !g_application_get_is_remote(application.get())) {
    return false;
  }
  g_application_activate(application.get());
  checked(g_dbus_connection_flush_sync, g_application_get_dbus_connection(application.get()), nullptr);
  return true;
}

}  // namespace

bool GtkShell::become_only_instance(const std::string& application_id,
                                    std::function<void()> on_second_start) {
  // Desktops match a window with its desktop entry by this name.
  g_set_prgname(application_id.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    if (hand_over_without_screen(application_id)) return false;
    fail("aucun écran n'est disponible");
  }
  // GTK has adopted the user's locale, but C libraries must go on writing numbers with a point.
  std::setlocale(LC_NUMERIC, "C");

  application_.reset(gtk_application_new(application_id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  GApplication* application = G_APPLICATION(application_.get());
  on_second_start_ = std::move(on_second_start);
  connect(application, "activate", [this] { on_second_start_(); });
  checked(g_application_register, application, nullptr);
  if (!g_application_get_is_remote(application)) return true;

  g_application_activate(application);
  checked(g_dbus_connection_flush_sync, g_application_get_dbus_connection(application), nullptr);
  gdk_notify_startup_complete();
  return false;
}

WebKitWebView* GtkShell::create_view(WebKitWebContext* context) {
  return WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
}

void GtkShell::open_window(const WindowSettings& settings, WindowHandlers handlers) {
  // Left to adapt, the allocator would keep the pages of the page's longest answer, once for each thread.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  handlers_ = std::move(handlers);
  origin_ = settings.origin;
  view_ = create_view(create_web_context(settings, handlers_).get());
  if (!view_) fail("la vue web n'a pas pu être créée");
  show_application(view_, settings, handlers_);

  g_set_application_name(settings.title.c_str());
  window_ = GTK_WINDOW(gtk_application_window_new(application_.get()));
  gtk_window_set_title(window_, settings.title.c_str());
  gtk_window_set_default_size(window_, settings.size.width, settings.size.height);
  gtk_window_set_icon(window_, decode_icon(settings.icon, 128).get());
  gtk_widget_set_size_request(GTK_WIDGET(view_), settings.minimum_size.width, settings.minimum_size.height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  connect<GdkEvent*>(window_, "delete-event", [this](GdkEvent*) -> gboolean {
    guarded(handlers_.on_close_request);
    return true;
  });
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkShell::hide() {
  gtk_widget_hide(GTK_WIDGET(window_));
}

void GtkShell::show_tray(Tray tray) {
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application_.get()))) {
    tray_.emplace(bus, std::move(tray));
  }
}

void GtkShell::on_end_request(std::function<void()> handler) {
  using Source = std::pair<GtkShell*, int>;
  on_end_request_ = std::move(handler);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // One that Plivet was started to ignore, as by `nohup`, stays ignored.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    auto heard = [](gpointer data) -> gboolean {
      auto [shell, signal] = *static_cast<Source*>(data);
      shell->end_requested(signal);
      return G_SOURCE_CONTINUE;
    };
    g_unix_signal_add_full(G_PRIORITY_HIGH, signal, heard, new Source(this, signal),
                           [](gpointer data) { delete static_cast<Source*>(data); });
  }
}

// Whoever asks again will not wait: the process ends as the signal would have ended it.
void GtkShell::end_requested(int signal) {
  if (std::exchange(end_requested_, true)) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  guarded(on_end_request_);
}

void GtkShell::run() {
  gtk_main();
}

void GtkShell::show_failure(const std::string& title, const std::string& text) {
  if (!application_) return;
  // Their handlers belong to a start that has failed, and the dialog runs the main loop.
  tray_.reset();
  if (window_) gtk_widget_destroy(GTK_WIDGET(std::exchange(window_, nullptr)));
  view_ = nullptr;
  handlers_ = {};

  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                             "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  on_end_request_ = [dialog] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE); };
  on_second_start_ = [dialog] { gtk_window_present(GTK_WINDOW(dialog)); };
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void GtkShell::quit() {
  post(gtk_main_quit);
}

void GtkShell::reload() {
  post([this] {
    if (view_) open_start_page(view_, origin_);
  });
}

void GtkShell::run_script(std::string script) {
  post([this, script = std::move(script)] {
    if (view_) run_in_page(view_, origin_, script);
  });
}

void GtkShell::set_title(std::string title) {
  post([this, title = std::move(title)] { gtk_window_set_title(window_, title.c_str()); });
}

void GtkShell::raise() {
  post([this] {
    // Shown again, the window calls off the quit: the next signal asks for one afresh.
    end_requested_ = false;
    if (!window_) return;
    gtk_window_deiconify(window_);
    gtk_window_present(window_);
  });
}

void GtkShell::emit(std::string_view event, std::string payload) {
  post([this, event = std::string(event), payload = std::move(payload)] {
    if (view_) dispatch_event(view_, origin_, event, payload);
  });
}

void GtkShell::show(Notification notification) {
  run_on_main_thread([&] { show_notification(notification); });
}

}  // namespace plivet::platform
