#pragma once

#include "platform/platform.hpp"

namespace plivet::platform {

struct Size {
  int width;
  int height;
};

struct WindowSettings {
  std::string title;
  Size size;
  Size minimum_size;
  std::string icon;  // an image file's bytes; one that cannot be read is left out
  // Requests of this scheme go to WindowHandlers::serve.
  std::string scheme;
  // Of the application's own page, which the window opens. No other gets the script, events or the
  // microphone.
  std::string origin;
  // Runs in the top frame before the page's own scripts.
  std::string script;
  // Holds what the page stores.
  std::optional<fs::path> storage_folder;
};

struct Resource {
  std::string bytes;
  std::string content_type;
  std::optional<std::string> content_policy;
};

// Settles the page's promise with a text: fulfils it if `ok`, else rejects it. Called once, from any thread.
using Reply = std::function<void(bool ok, std::string text)>;

// These run on the window's thread, so they must not block.
struct WindowHandlers {
  std::function<Resource(std::string_view path)> serve;
  // Asked before every navigation.
  std::function<bool(const std::string& url)> may_load;
  // No second window is ever opened: these hear of a link, or a script, that asked for one.
  std::function<void(const std::string& url)> on_window_link;
  std::function<void(const std::string& url)> on_window_script;
  // `webkit.messageHandlers.native.postMessage(text)`, which any frame of any page can call.
  std::function<void(std::string_view message, Reply reply)> on_message;
  // The window stays as it is unless this hides it.
  std::function<void()> on_close_request;
  // The page's process has ended, and the window shows nothing until `reload`. `cause` says why.
  std::function<void(const std::string& cause)> on_page_gone;
  // The window shows another document, in place of the one that it showed.
  std::function<void()> on_new_page;
};

struct Tray {
  std::string title;
  std::string tooltip;
  std::string icon;
  std::function<void()> on_click;
  std::vector<Notification::Button> menu;
};

// The desktop: one window with a web view, a tray icon and notifications. An event reaches the page as a
// CustomEvent on `window`, named "native:" and the event.
class Shell : public Window, public Notifier {
 public:
  virtual void set_title(std::string title) = 0;
  virtual void quit() = 0;
  // Loads the application's page afresh; after `on_page_gone`, in a new process.
  virtual void reload() = 0;
  // Runs a script in the application's page, and nothing on another page.
  virtual void run_script(std::string script) = 0;

  // The calls from here on belong to the main thread.

  // Answers false if the application runs already, after calling that instance's `on_second_start`.
  virtual bool become_only_instance(const std::string& application_id,
                                    std::function<void()> on_second_start) = 0;
  virtual void open_window(const WindowSettings& settings, WindowHandlers handlers) = 0;
  virtual void hide() = 0;
  virtual void show_tray(Tray tray) = 0;
  // Not every desktop has a place for the icon.
  virtual bool tray_is_shown() const = 0;
  // Calls `handler` when the system asks the process to end: the session closes, a `kill`, Ctrl+C, a
  // terminal that goes. Asked a second time, the process ends at once.
  virtual void on_end_request(std::function<void()> handler) = 0;

  // Handles events until `quit`.
  virtual void run() = 0;
  // For a start that cannot go on: takes the window and the tray away, and shows `text` under `title` until
  // the user closes it or the system asks the process to end. A second start meanwhile brings it to the
  // front. Without a screen, shows nothing.
  virtual void show_failure(const std::string& title, const std::string& text) = 0;
};

}  // namespace plivet::platform
