#include "support/private_keyring.hpp"

#include "base/error.hpp"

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

}  // namespace plivet::test
