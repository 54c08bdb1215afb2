#include "app/store/secrets.hpp"

#include "app/store/identity.hpp"
#include "base/error.hpp"
#include "platform/linux/keyring.hpp"
#include "support/expect.hpp"
#include "support/fake_platform.hpp"
#include "support/private_keyring.hpp"

namespace plivet::test {
namespace {

using namespace plivet::store;

struct Secrets : testing::Test {
  MemoryKeyring keyring;
  std::string entry = password_entry("a");
};

TEST_F(Secrets, AreTrimmedAndBounded) {
  write_secret(keyring, entry, " pass word\n");
  EXPECT_EQ(keyring.read("com.brenholt.plivet", "imap:a"), "pass word");

  write_secret(keyring, entry, std::string(1280, 'x'));
  EXPECT_THAT(failure_of([&] { write_secret(keyring, entry, std::string(1279, 'y') + "😀"); }),
              HasSubstr("limit of 2560"));
  EXPECT_EQ(read_secret(keyring, entry), std::string(1280, 'x'));
}

TEST_F(Secrets, ALegacyOneMovesAtItsFirstRead) {
  keyring.write(legacy_app_id, entry, "old");
  EXPECT_EQ(read_secret(keyring, entry), "old");
  EXPECT_EQ(keyring.read(app_id, entry), "old");
  EXPECT_EQ(keyring.read(legacy_app_id, entry), std::nullopt);
}

TEST_F(Secrets, ADeletedOneDoesNotComeBackFromItsLegacyEntry) {
  keyring.write(legacy_app_id, entry, "old");
  write_secret(keyring, entry, "new");
  EXPECT_EQ(read_secret(keyring, entry), "new");
  write_secret(keyring, entry, " ");
  EXPECT_EQ(read_secret(keyring, entry), std::nullopt);
}

TEST(RealSecrets, ALockedKeyringIsNeverTakenForAMissingPassword) {
  PrivateKeyring& daemon = PrivateKeyring::instance();
  platform::SystemKeyring keyring;
  write_secret(keyring, password_entry("current"), "new");
  keyring.write(legacy_app_id, password_entry("legacy"), "old");

  daemon.lock();
  for (const char* account : {"current", "legacy"}) {
    EXPECT_THAT(failure_of([&] { read_secret(keyring, password_entry(account)); }), HasSubstr("verrouillé"));
  }
  daemon.restart();
  EXPECT_EQ(read_secret(keyring, password_entry("legacy")), "old");
}

TEST(RealSecrets, ASecretThatIsNoTextIsRefusedRatherThanMended) {
  PrivateKeyring::instance();
  platform::SystemKeyring keyring;
  keyring.write(app_id, password_entry("foreign"), "caf\xe9");
  EXPECT_EQ(failure_of([&] { read_secret(keyring, password_entry("foreign")); }),
            "Data is not UTF-8 encoded");
}

// In a process of its own, since GLib keeps the first bus that it reaches.
TEST(RealSecretsDeathTest, AMissingKeyringFailsAndNoFileStandsIn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto without_keyring = [] {
    TemporaryFolder home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    platform::SystemKeyring keyring;
    best_effort("write", [&] { write_secret(keyring, password_entry("a"), "secret"); });
    best_effort("read", [&] { read_secret(keyring, password_entry("a")); });
    return fs::is_empty(home.path()) ? 0 : 1;
  };
  EXPECT_EXIT(_exit(without_keyring()), testing::ExitedWithCode(0),
              "write : .*injoignable.*read : .*injoignable");
}

}  // namespace
}  // namespace plivet::test
