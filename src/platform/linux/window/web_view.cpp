#include "platform/linux/window/web_view.hpp"

#include "base/lists.hpp"
#include "platform/linux/window/main_loop.hpp"

namespace plivet::platform {
namespace {

using Bytes = Handle<GBytes, g_bytes_unref>;

Bytes to_bytes(std::string text) {
  auto* owned = new std::string(std::move(text));
  return Bytes(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned));
}

void respond(WebKitURISchemeRequest* request, Resource resource) {
  auto size = std::ssize(resource.bytes);
  Object<GInputStream> body(g_memory_input_stream_new_from_bytes(to_bytes(std::move(resource.bytes)).get()));
  Object<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(body.get(), size));
  webkit_uri_scheme_response_set_content_type(response.get(), resource.content_type.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", resource.content_type.c_str());
  if (resource.content_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", resource.content_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer handlers) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (guarded([&] { respond(request, static_cast<const WindowHandlers*>(handlers)->serve(path)); })) return;
  Handle<GError, g_error_free> error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, path));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// The references taken here are given back on the main thread, whichever thread replies.
Reply reply_to(JSCValue* message, WebKitScriptMessageReply* pending) {
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  webkit_script_message_reply_ref(pending);
  return [context, pending](bool ok, std::string text) {
    post([context, pending, ok, text = std::move(text)]() mutable {
      if (ok) {
        Object<JSCValue> value(jsc_value_new_string_from_bytes(context, to_bytes(std::move(text)).get()));
        webkit_script_message_reply_return_value(pending, value.get());
      } else {
        webkit_script_message_reply_return_error_message(pending, text.c_str());
      }
      webkit_script_message_reply_unref(pending);
      g_object_unref(context);
    });
  };
}

void open_bridge(WebKitWebView* view, const WindowSettings& settings, const WindowHandlers& handlers) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  connect<JSCValue*, WebKitScriptMessageReply*>(
      content, "script-message-with-reply-received::native",
      [&handlers](JSCValue* message, WebKitScriptMessageReply* pending) -> gboolean {
        OwnedText text(jsc_value_is_string(message) ? jsc_value_to_string(message) : g_strdup(""));
        handlers.on_message(text.get(), reply_to(message, pending));
        return true;
      });
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "native", nullptr);

  // WebKit's own list of allowed addresses cannot name a port.
  std::string source =
      fmt::format("if (location.href.startsWith('{}/')) {{\n{}\n}}", settings.origin, settings.script);
  Handle<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

std::string target_of(WebKitNavigationAction* action) {
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

bool allows(const WindowHandlers& handlers, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  std::string url = target_of(
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return handlers.may_load(url);
  handlers.on_window_link(url);
  return false;
}

// The guide speaks once its narration is fetched, by when WebKit may have forgotten the user's click.
void load_with_autoplay(WebKitPolicyDecision* decision) {
  Object<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  webkit_policy_decision_use_with_policies(decision, policies.get());
}

void filter_navigation(WebKitWebView* view, const WindowHandlers& handlers) {
  connect<WebKitPolicyDecision*, WebKitPolicyDecisionType>(
      view, "decide-policy",
      [&handlers](WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
        bool allowed = guarded([&] { return allows(handlers, decision, type); }).value_or(false);
        allowed ? load_with_autoplay(decision) : webkit_policy_decision_ignore(decision);
        return true;
      });
  connect<WebKitNavigationAction*>(view, "create", [&handlers](WebKitNavigationAction* action) -> GtkWidget* {
    handlers.on_window_script(target_of(action));
    return nullptr;
  });
}

// Whether the view shows a page of Plivet's own, rather than one that a navigation left in it.
bool shows_own_page(WebKitWebView* view, const std::string& origin) {
  const char* page = webkit_web_view_get_uri(view);
  return page && g_str_has_prefix(page, (origin + "/").c_str());
}

bool asks_for_microphone_only(WebKitPermissionRequest* request) {
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return false;
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  return webkit_user_media_permission_is_for_audio_device(media) &&
         !webkit_user_media_permission_is_for_video_device(media) &&
         !webkit_user_media_permission_is_for_display_device(media);
}

void grant_only_microphone(WebKitWebView* view, const std::string& origin) {
  webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), true);
  connect<WebKitPermissionRequest*>(
      view, "permission-request", [view, origin](WebKitPermissionRequest* request) -> gboolean {
        bool granted = asks_for_microphone_only(request) && shows_own_page(view, origin);
        granted ? webkit_permission_request_allow(request) : webkit_permission_request_deny(request);
        return true;
      });
}

// Going back, reloading, opening and downloading are a browser's business.
void keep_only_editing_menu(WebKitWebView* view) {
  static constexpr WebKitContextMenuAction kept[] = {
      WEBKIT_CONTEXT_MENU_ACTION_CUT,
      WEBKIT_CONTEXT_MENU_ACTION_COPY,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
  };
  connect<WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*>(
      view, "context-menu", [](WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*) -> gboolean {
        for (guint position = webkit_context_menu_get_n_items(menu); position-- > 0;) {
          WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, position);
          if (!contains(kept, webkit_context_menu_item_get_stock_action(item)))
            webkit_context_menu_remove(menu, item);
        }
        return webkit_context_menu_get_n_items(menu) == 0;
      });
}

std::string termination_cause(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "mémoire dépassée";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "arrêt demandé";
    default:
      return "plantage, ou processus tué";
  }
}

void report_page_end(WebKitWebView* view, const WindowHandlers& handlers) {
  connect<WebKitWebProcessTerminationReason>(view, "web-process-terminated",
                                             [&handlers](WebKitWebProcessTerminationReason reason) {
                                               handlers.on_page_gone(termination_cause(reason));
                                             });
}

// A file that the page fetches is no sign of a new page, even one answered with the start page.
void report_new_page(WebKitWebView* view, const WindowHandlers& handlers) {
  connect<WebKitLoadEvent>(view, "load-changed", [&handlers](WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_COMMITTED) handlers.on_new_page();
  });
}

WebKitWebsiteDataManager* create_storage(const std::optional<fs::path>& folder) {
  if (!folder) return webkit_website_data_manager_new_ephemeral();
  return webkit_website_data_manager_new("base-data-directory", folder->c_str(), "base-cache-directory",
                                         (*folder / "cache").c_str(), nullptr);
}

}  // namespace

Object<WebKitWebContext> create_web_context(const WindowSettings& settings, const WindowHandlers& handlers) {
  Object<WebKitWebsiteDataManager> storage(create_storage(settings.storage_folder));
  Object<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(storage.get()));
  webkit_web_context_set_sandbox_enabled(context.get(), true);
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  const char* scheme = settings.scheme.c_str();
  webkit_web_context_register_uri_scheme(context.get(), scheme, serve, const_cast<WindowHandlers*>(&handlers),
                                         nullptr);
  // The microphone and the clipboard are only offered to a secure origin.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context.get()), scheme);
  return context;
}

void show_application(WebKitWebView* view, const WindowSettings& settings, const WindowHandlers& handlers) {
  open_bridge(view, settings, handlers);
  filter_navigation(view, handlers);
  grant_only_microphone(view, settings.origin);
  keep_only_editing_menu(view);
  report_page_end(view, handlers);
  report_new_page(view, handlers);
  open_start_page(view, settings.origin);
}

void open_start_page(WebKitWebView* view, const std::string& origin) {
  webkit_web_view_load_uri(view, (origin + "/").c_str());
}

void dispatch_event(WebKitWebView* view, const std::string& origin, const std::string& event,
                    const std::string& payload) {
  constexpr const char* body = R"(
      if (location.href.startsWith(origin + '/')) {
        dispatchEvent(new CustomEvent('native:' + event, { detail: JSON.parse(payload) }));
      })";
  GVariant* arguments = g_variant_new_parsed("{'origin': <%s>, 'event': <%s>, 'payload': <%s>}",
                                             origin.c_str(), event.c_str(), payload.c_str());
  Variant owned(g_variant_ref_sink(arguments));
  webkit_web_view_call_async_javascript_function(view, body, -1, owned.get(), nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
}

void run_in_page(WebKitWebView* view, const std::string& origin, const std::string& script) {
  if (!shows_own_page(view, origin)) return;
  webkit_web_view_evaluate_javascript(view, script.data(), std::ssize(script), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace plivet::platform
