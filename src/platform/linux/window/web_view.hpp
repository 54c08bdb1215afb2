#pragma once

#include <webkit2/webkit2.h>

#include "platform/linux/glib.hpp"
#include "platform/shell.hpp"

namespace plivet::platform {

// A sandboxed context that serves the application's scheme. Here and below, `handlers` must outlive the
// result.
Object<WebKitWebContext> create_web_context(const WindowSettings& settings, const WindowHandlers& handlers);

// Puts a view under the handlers' control, and opens the application's page.
void show_application(WebKitWebView* view, const WindowSettings& settings, const WindowHandlers& handlers);

void open_start_page(WebKitWebView* view, const std::string& origin);

// Does nothing unless the page is of this origin.
void dispatch_event(WebKitWebView* view, const std::string& origin, const std::string& event,
                    const std::string& payload);

// Does nothing unless the page is of this origin.
void run_in_page(WebKitWebView* view, const std::string& origin, const std::string& script);

}  // namespace plivet::platform
