#include "app/compose/identity.hpp"

#include "app/compose/contacts.hpp"
#include "app/store/accounts.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/settings.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

struct Identity : testing::Test, TestApp {
  Identity() { store::save_account(store, {.id = "a", .email = "Alice@example.test"}); }
};

TEST_F(Identity, TheSignatureIsSanitisedAndUsedAsTheSettingsOrTheUserSay) {
  EXPECT_FALSE(compose::signature_for(store, "a", false, true));
  EXPECT_EQ(compose::set_signature(store, "a", "<b>Alice</b><script>x()</script>", false, true).html,
            "<b>Alice</b>");
  EXPECT_THAT(
      failure_of([&] { compose::set_signature(store, "a", std::string((3 << 20) + 1, 'x'), true, true); }),
      StartsWith("La signature est trop lourde"));

  EXPECT_EQ(compose::signature_for(store, "a", true, {}).value().text, "Alice");
  EXPECT_FALSE(compose::signature_for(store, "a", false, {}));
  EXPECT_TRUE(compose::signature_for(store, "a", false, true));
  EXPECT_FALSE(compose::signature_for(store, "a", true, false));
}

TEST_F(Identity, TheSenderNameIsCutAndABlankOneRemoved) {
  compose::set_sender_name(store, "a", " é" + std::string(99, 'x'));
  EXPECT_EQ(store::require_account(store, "a").sender_name, "é" + std::string(79, 'x'));
  compose::set_sender_name(store, "a", "  ");
  EXPECT_THAT(store.query<std::string>("SELECT config FROM accounts"),
              ElementsAre(Not(HasSubstr("sender_name"))));
}

TEST_F(Identity, ContactsAreThoseOfTheInboxAndOfSentByFrequency) {
  uint32_t uid = 0;
  auto keep = [&](std::string_view folder, Address from, std::vector<Address> to = {}) {
    store_mail(store, folder, ++uid, true, {.account_id = "a", .from = from, .to = to, .cc = to});
  };
  store::set_setting(store, store::keys::sent_folder("a"), std::string("Sent"));
  keep("INBOX", {"  ", "ZOE@x"}, {{{}, "colleague@x"}});
  keep("INBOX", {"Zoé", "zoe@x"});
  keep("INBOX", {{}, "yann@x"});
  keep("INBOX", {{}, "NoReply@x"});
  keep("INBOX", {{}, "alice@EXAMPLE.test"});
  // What a mail that names no sender, such as one from « Nobody:; », is stored as coming from.
  keep("INBOX", {{}, std::string(unknown_sender)});
  keep("Junk", {{}, "spam@x"});
  keep("Sent", {{}, "alias@x"}, {{{}, "marc@x"}});
  keep("INBOX", {{}, "unreadable@x"});
  store.execute("UPDATE messages SET email = '{' WHERE uid = ?1", uid);

  EXPECT_THAT(compose::known_contacts(store),
              ElementsAre(Address{{}, "marc@x"}, Address{"Zoé", "zoe@x"}, Address{{}, "yann@x"}));
}

}  // namespace
}  // namespace plivet::test
