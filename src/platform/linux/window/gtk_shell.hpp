#pragma once

#include "platform/linux/window/tray_icon.hpp"
#include "platform/linux/window/web_view.hpp"

namespace plivet::platform {

// The shell on GTK 3 and WebKitGTK. It lives until the process ends.
class GtkShell : public Shell {
 public:
  bool become_only_instance(const std::string& application_id,
                            std::function<void()> on_second_start) override;
  void open_window(const WindowSettings& settings, WindowHandlers handlers) override;
  void hide() override;
  void show_tray(Tray tray) override;
  bool tray_is_shown() const override { return tray_ && tray_->is_shown(); }
  void on_end_request(std::function<void()> handler) override;
  void run() override;
  void show_failure(const std::string& title, const std::string& text) override;

  void set_title(std::string title) override;
  void quit() override;
  void reload() override;
  void run_script(std::string script) override;
  void raise() override;
  void emit(std::string_view event, std::string payload) override;
  void show(Notification notification) override;

 protected:
  virtual WebKitWebView* create_view(WebKitWebContext* context);

 private:
  void end_requested(int signal);

  Object<GtkApplication> application_;
  WindowHandlers handlers_;
  std::string origin_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::optional<TrayIcon> tray_;
  std::function<void()> on_second_start_;
  std::function<void()> on_end_request_;
  bool end_requested_ = false;
};

}  // namespace plivet::platform
