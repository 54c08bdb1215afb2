#include "app/store/secrets.hpp"

#include "app/store/identity.hpp"
#include "support/expect.hpp"
#include "support/fake_platform.hpp"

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

}  // namespace
}  // namespace plivet::test
