#include "platform/linux/keyring.hpp"

#include <thread>

#include "base/error.hpp"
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
