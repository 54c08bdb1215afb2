#include "support/private_keyring.hpp"

#include <gio/gio.h>

#include <semaphore>
#include <thread>

#include "base/error.hpp"
#include "base/handle.hpp"

namespace plivet::test {

PrivateKeyring& PrivateKeyring::instance() {
  static PrivateKeyring keyring;
  return keyring;
}

PrivateKeyring::PrivateKeyring()
    : bus_({"dbus-daemon",
            {"--nofork", "--print-address", "--config-file", tests_path("support/private_bus.conf"),
             "--address", "unix:path=" + (home_.path() / "bus").string()}}) {
  auto address = value_or_fail(bus_.read_line(Deadline(clock_).within(30s)), "the bus did not start");
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  restart();
}

void PrivateKeyring::lock() {
  gdbus({"call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
         "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
         "['/org/freedesktop/secrets/collection/login']"});
}

void PrivateKeyring::restart() {
  put_file(home_.path() / "password", "test");
  daemon_.emplace(
      Invocation{"sh",
                 {"-c",
                  "exec env -i HOME=\"$PWD\" DBUS_SESSION_BUS_ADDRESS=\"$DBUS_SESSION_BUS_ADDRESS\" "
                  "gnome-keyring-daemon --foreground --unlock --components=secrets < password"},
                 home_.path()});
  gdbus({"wait", "--session", "org.freedesktop.secrets"});
}

void PrivateKeyring::gdbus(std::vector<std::string> arguments) {
  ProcessResult result = run_process({"gdbus", std::move(arguments)}, Deadline(clock_).within(30s));
  if (result.exit_code != 0) fail("the keyring did not answer: {}", result.errors);
}

constexpr const char* prompter_interface = R"(
  <node>
    <interface name="org.gnome.keyring.internal.Prompter">
      <method name="BeginPrompting"><arg name="callback" type="o" direction="in"/></method>
      <method name="StopPrompting"><arg name="callback" type="o" direction="in"/></method>
    </interface>
  </node>)";

// Accepts each call and never calls back, so the keyring waits for the user's answer.
struct UnansweredPrompts::Prompter {
  Prompter() {
    GError* error = nullptr;
    bus.reset(g_dbus_connection_new_for_address_sync(
        getenv("DBUS_SESSION_BUS_ADDRESS"),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!bus) fail("no bus: {}", error->message);
    Handle<GDBusNodeInfo, g_dbus_node_info_unref> node(
        g_dbus_node_info_new_for_xml(prompter_interface, nullptr));
    static const GDBusInterfaceVTable accept = {
        .method_call =
            [](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
               GDBusMethodInvocation* call, gpointer self) {
              if (std::string_view(method) == "BeginPrompting")
                static_cast<Prompter*>(self)->opened.release();
              g_dbus_method_invocation_return_value(call, nullptr);
            },
    };
    // Calls are served on the thread that runs the context of their registration.
    g_main_context_push_thread_default(context.get());
    g_dbus_connection_register_object(bus.get(), "/org/gnome/keyring/Prompter", node->interfaces[0], &accept,
                                      this, nullptr, nullptr);
    g_main_context_pop_thread_default(context.get());
    g_variant_unref(g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.gnome.keyring.SystemPrompter", 4u),
                                                nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    serving = std::thread([this] { g_main_loop_run(loop.get()); });
  }

  ~Prompter() {
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    // From inside the loop, which may not have begun yet.
    auto quit = [](gpointer loop) {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return gboolean(G_SOURCE_REMOVE);
    };
    g_main_context_invoke(context.get(), quit, loop.get());
    serving.join();
  }

  Handle<GMainContext, g_main_context_unref> context{g_main_context_new()};
  Handle<GMainLoop, g_main_loop_unref> loop{g_main_loop_new(context.get(), false)};
  Handle<GDBusConnection, g_object_unref> bus;
  std::counting_semaphore<> opened{0};
  std::thread serving;
};

UnansweredPrompts::UnansweredPrompts() : prompter_(std::make_unique<Prompter>()) {}
UnansweredPrompts::~UnansweredPrompts() = default;

void UnansweredPrompts::await_one() {
  prompter_->opened.acquire();
}

}  // namespace plivet::test
