#include "platform/linux/keyring.hpp"

#include <libsecret/secret.h>
#include <unistd.h>

#include <algorithm>

#include "base/text.hpp"
#include "platform/linux/glib.hpp"

namespace plivet::platform {
namespace {

using Attributes = Handle<GHashTable, g_hash_table_unref>;
using Secret = Handle<SecretValue, secret_value_unref>;

constexpr const char* locked = "le trousseau du système est verrouillé";

// Agents start the MCP server with a stripped environment.
void fall_back_on_standard_bus() {
  if (environment_variable("DBUS_SESSION_BUS_ADDRESS") || environment_variable("XDG_RUNTIME_DIR")) return;
  std::string socket = fmt::format("/run/user/{}/bus", getuid());
  if (access(socket.c_str(), F_OK) == 0)
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
}

// Runs a step on a connection of its own, since a keyring that has restarted forgets its sessions.
template <class Step>
auto with_keyring(Step step) {
  OnExit disconnect(secret_service_disconnect);
  auto keyring = with_context("le trousseau du système est injoignable", [] {
    return Object<SecretService>(checked(secret_service_get_sync, SECRET_SERVICE_OPEN_SESSION, nullptr));
  });
  return step(keyring.get());
}

Attributes attributes_of(const std::string& service, const std::string& entry) {
  Attributes attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  g_hash_table_insert(attributes.get(), g_strdup("service"), g_strdup(service.c_str()));
  g_hash_table_insert(attributes.get(), g_strdup("username"), g_strdup(entry.c_str()));
  return attributes;
}

// Asks the user to unlock the keyring if need be. libsecret reports no error when it stays locked.
std::vector<Object<SecretItem>> unlocked_items(SecretService* keyring, const Attributes& attributes) {
  auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
  Handle<GList, g_list_free> found(
      checked(secret_service_search_sync, keyring, nullptr, attributes.get(), flags, nullptr));
  std::vector<Object<SecretItem>> items;
  for (GList* link = found.get(); link; link = link->next) items.emplace_back(SECRET_ITEM(link->data));
  for (const auto& item : items) {
    if (!Secret(secret_item_get_secret(item.get()))) fail(locked);
  }
  return items;
}

const char* object_path(gpointer proxy) {
  return g_dbus_proxy_get_object_path(G_DBUS_PROXY(proxy));
}

// Copies kept in another collection, such as the one that was the default before the user chose a new one,
// would be found beside the value just written, and could be read in its place. A keyring whose paths do not
// tell where the value went keeps them all, rather than risk the value itself.
void remove_copies_outside_default(SecretService* keyring, const Attributes& attributes) {
  Object<SecretCollection> target(checked(secret_collection_for_alias_sync, keyring,
                                          SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr));
  if (!target) return;
  const std::string inside = fmt::format("{}/", object_path(target.get()));
  auto in_default = [&](const Object<SecretItem>& item) {
    return std::string_view(object_path(item.get())).starts_with(inside);
  };
  std::vector<Object<SecretItem>> items = unlocked_items(keyring, attributes);
  if (std::ranges::none_of(items, in_default)) return;
  for (const auto& item : items) {
    if (!in_default(item)) checked(secret_item_delete_sync, item.get(), nullptr);
  }
}

}  // namespace

SystemKeyring::SystemKeyring(Duration turn_limit) : turn_limit_(turn_limit) {
  fall_back_on_standard_bus();
}

// The prompt itself is left to the user: dismissed from here, it makes the keyring's daemon abort.
SystemKeyring::Turn SystemKeyring::take_turn() {
  if (!turn_.try_acquire_for(turn_limit_)) fail(locked);
  return Turn(&turn_);
}

std::optional<std::string> SystemKeyring::read(const std::string& service, const std::string& entry) {
  auto turn = take_turn();
  auto items = with_keyring(
      [&](SecretService* keyring) { return unlocked_items(keyring, attributes_of(service, entry)); });
  if (items.empty()) return std::nullopt;
  Secret secret(secret_item_get_secret(items.front().get()));
  gsize size = 0;
  const char* bytes = secret_value_get(secret.get(), &size);
  std::string_view value(bytes, size);
  // Mended, a password would only fail later as a wrong one.
  if (!text::is_valid_utf8(value)) fail("Data is not UTF-8 encoded");
  return std::string(value);
}

void SystemKeyring::write(const std::string& service, const std::string& entry, const std::string& value) {
  auto turn = take_turn();
  Secret secret(secret_value_new(value.data(), std::ssize(value), "text/plain"));
  std::string label = fmt::format("{}.{}", entry, service);
  with_keyring([&](SecretService* keyring) {
    GError* reported = nullptr;
    const bool stored =
        secret_service_store_sync(keyring, nullptr, attributes_of(service, entry).get(),
                                  SECRET_COLLECTION_DEFAULT, label.c_str(), secret.get(), nullptr, &reported);
    // A collection that stays locked refuses in words of its own, which would not tell the user what to do.
    if (reported && g_error_matches(reported, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) {
      g_error_free(reported);
      fail(locked);
    }
    throw_if_reported(reported);
    if (!stored) fail(locked);
    remove_copies_outside_default(keyring, attributes_of(service, entry));
  });
}

void SystemKeyring::remove(const std::string& service, const std::string& entry) {
  auto turn = take_turn();
  with_keyring([&](SecretService* keyring) {
    for (const auto& item : unlocked_items(keyring, attributes_of(service, entry))) {
      checked(secret_item_delete_sync, item.get(), nullptr);
    }
  });
}

}  // namespace plivet::platform
