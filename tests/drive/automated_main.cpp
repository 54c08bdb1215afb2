// plivet-automated: the desktop application with a window that WebDriver can drive and a mock microphone.
// What it would open is reported on standard output instead, as is each file that the page fetches.

#include "app/desktop/desktop.hpp"
#include "base/json.hpp"
#include "drive/options.hpp"
#include "drive/reporter.hpp"
#include "platform/linux/system.hpp"
#include "platform/linux/window/gtk_shell.hpp"
#include "platform/linux/window/main_loop.hpp"

namespace plivet::test {
namespace {

void offer_to_driver(WebKitAutomationSession* session, WebKitWebView* view) {
  Handle<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), "Plivet");
  webkit_automation_session_set_application_info(session, info.get());
  platform::connect(session, "create-web-view", [view] { return view; });
}

class AutomatedShell final : public platform::GtkShell {
 public:
  explicit AutomatedShell(Reporter& reporter) : reporter_(reporter) {}

  void open_window(const platform::WindowSettings& settings, platform::WindowHandlers handlers) override {
    handlers.serve = [this, serve = std::move(handlers.serve)](std::string_view path) {
      reporter_.write_line(fmt::format(R"({{"served":{}}})", json::write(path)));
      return serve(path);
    };
    GtkShell::open_window(settings, std::move(handlers));
  }

 private:
  WebKitWebView* create_view(WebKitWebContext* context) override {
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "is-controlled-by-automation", true, nullptr));
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), true);
    webkit_web_context_set_automation_allowed(context, true);
    platform::connect<WebKitAutomationSession*>(
        context, "automation-started",
        [view](WebKitAutomationSession* session) { offer_to_driver(session, view); });
    return view;
  }

  Reporter& reporter_;
};

void run(int argc, char** argv) {
  platform::System system;
  Options options(argc, argv);
  SystemClock clock;
  Reporter reporter;
  AutomatedShell shell(reporter);
  platform::Platform platform = reporter.intercept_opener(system.with_desktop(shell, shell));
  // Agents are handed the program that ships, since this one serves no MCP.
  platform.folders.executable.replace_filename("plivet");
  desktop::run_app(shell, {clock, *options.http, platform, options.maker}, desktop::embedded_frontend);
}

}  // namespace
}  // namespace plivet::test

int main(int argc, char** argv) {
  return plivet::best_effort("plivet-automated", [&] { plivet::test::run(argc, argv); }) ? 0 : 1;
}
