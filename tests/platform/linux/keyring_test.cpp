#include "platform/linux/keyring.hpp"

#include <libsecret/secret.h>

#include <thread>

#include "base/error.hpp"
#include "base/handle.hpp"
#include "support/expect.hpp"
#include "support/private_keyring.hpp"

namespace plivet::test {
namespace {

class RealKeyring : public ::testing::Test {
 protected:
  PrivateKeyring& daemon = PrivateKeyring::instance();
  platform::SystemKeyring keyring;
};

TEST_F(RealKeyring, KeepsOneValueForEachServiceAndEntry) {
  EXPECT_EQ(keyring.read("new", "imap:1"), std::nullopt);
  keyring.write("new", "imap:1", "first");
  keyring.write("new", "imap:1", "clé à molette");
  keyring.write("old", "imap:1", "other");
  EXPECT_EQ(keyring.read("new", "imap:1"), "clé à molette");

  keyring.remove("new", "imap:1");
  keyring.remove("new", "imap:1");
  EXPECT_EQ(keyring.read("new", "imap:1"), std::nullopt);
  EXPECT_EQ(keyring.read("old", "imap:1"), "other");
}

// A copy in a collection other than the default, as the one that was the default before the user chose
// another.
TEST_F(RealKeyring, ReadsWhatWasWrittenLastWhereverAnOlderCopyLies) {
  // Opened and closed as the keyring does its own: libsecret's shared connection would outlive the test.
  OnExit disconnect(secret_service_disconnect);
  Handle<SecretService, g_object_unref> service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr));
  Handle<GHashTable, g_hash_table_unref> attributes(
      g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  g_hash_table_insert(attributes.get(), g_strdup("service"), g_strdup("new"));
  g_hash_table_insert(attributes.get(), g_strdup("username"), g_strdup("imap:9"));
  Handle<SecretValue, secret_value_unref> stale(secret_value_new("stale", -1, "text/plain"));
  ASSERT_TRUE(secret_service_store_sync(service.get(), nullptr, attributes.get(), SECRET_COLLECTION_SESSION,
                                        "imap:9.new", stale.get(), nullptr, nullptr));

  keyring.write("new", "imap:9", "fresh");
  Handle<GList, g_list_free> copies(secret_service_search_sync(service.get(), nullptr, attributes.get(),
                                                               SECRET_SEARCH_ALL, nullptr, nullptr));
  g_list_foreach(
      copies.get(), [](gpointer item, gpointer) { g_object_unref(item); }, nullptr);
  EXPECT_EQ(g_list_length(copies.get()), 1U);
  EXPECT_EQ(keyring.read("new", "imap:9"), "fresh");
  keyring.remove("new", "imap:9");
  EXPECT_EQ(keyring.read("new", "imap:9"), std::nullopt);
}

TEST_F(RealKeyring, FailsWhileLockedInsteadOfLookingEmptyAndWorksAfterwards) {
  keyring.write("new", "ai:1", "key");
  daemon.lock();
  EXPECT_THAT(failure_of([&] { keyring.read("new", "ai:1"); }), HasSubstr("verrouillé"));
  EXPECT_THAT(failure_of([&] { keyring.remove("new", "ai:1"); }), HasSubstr("verrouillé"));
  EXPECT_THAT(failure_of([&] { keyring.write("new", "ai:2", "key"); }), HasSubstr("verrouillé"));

  daemon.restart();
  EXPECT_EQ(keyring.read("new", "ai:1"), "key");
  daemon.restart();
  EXPECT_EQ(keyring.read("new", "ai:1"), "key");
}

TEST_F(RealKeyring, AnUnlockPromptLeftOpenHoldsTheOtherCallsOnlyForAWhile) {
  keyring.write("new", "ai:1", "key");
  daemon.lock();
  UnansweredPrompts away;
  // The call that prompts waits for the user, who never comes: it outlives the test.
  auto patient = std::make_shared<platform::SystemKeyring>(1s);
  std::thread([patient] { best_effort([&] { patient->read("new", "ai:1"); }); }).detach();
  away.await_one();

  EXPECT_THAT(failure_of([&] { patient->read("new", "ai:1"); }), HasSubstr("verrouillé"));
  EXPECT_THAT(failure_of([&] { patient->write("new", "ai:2", "key"); }), HasSubstr("verrouillé"));
}

}  // namespace
}  // namespace plivet::test
