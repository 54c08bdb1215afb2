#include "app/accounts/roster.hpp"
#include "app/store/decisions.hpp"
#include "app/store/listing.hpp"
#include "app/store/reply_drafts.hpp"
#include "app/store/secrets.hpp"
#include "app/store/signatures.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

TEST(AddAccount, StoresOnlyWhatHasSignedIn) {
  MailServer server;
  TestApp app;
  AccountConfig account = server.account();
  auto adding = [&](std::string_view password) {
    return failure_of([&] { accounts::add_account(app.services, account, password); });
  };

  EXPECT_THAT(adding("wrong"), StartsWith("identifiant ou mot de passe refusé : "));
  EXPECT_THAT(store::list_accounts(app.store), IsEmpty());

  // As pasted from a web page.
  EXPECT_EQ(adding(" secret\n"), "(no failure)");
  account.label = "Autre";
  EXPECT_THAT(adding("wrong"), StartsWith("identifiant"));
  EXPECT_EQ(store::require_account(app.store, alice).label, alice);
  EXPECT_EQ(store::read_secret(app.keyring, store::password_entry(alice)), "secret");
}

// Otherwise the keyring would keep the password of an account that Plivet does not know.
TEST(AddAccount, ANewAccountThatCannotBeWrittenTakesItsPasswordAway) {
  MailServer server;
  TestApp app;
  const AccountConfig account = server.account();
  const std::string entry = store::password_entry(alice);
  app.store.execute(
      "CREATE TRIGGER full BEFORE INSERT ON accounts BEGIN SELECT raise(FAIL, 'disk full'); END");

  EXPECT_THAT(failure_of([&] { accounts::add_account(app.services, account, "secret"); }),
              HasSubstr("disk full"));
  EXPECT_EQ(store::read_secret(app.keyring, entry), std::nullopt);

  // One that was stored keeps the password that has just opened its mailbox.
  store::write_secret(app.keyring, entry, "former");
  EXPECT_THAT(failure_of([&] { accounts::add_account(app.services, account, "secret"); }),
              HasSubstr("disk full"));
  EXPECT_EQ(store::read_secret(app.keyring, entry), "secret");
}

// The accounts screen gives back the account as it was listed, with the sender name that was guessed for it.
TEST(AddAccount, ANewPasswordKeepsTheNamesAsTheUserLeftThem) {
  MailServer server;
  TestApp app;
  AccountConfig account = server.account();
  accounts::add_account(app.services, account, "secret");
  store::update_account(app.store, alice, [](AccountConfig& stored) { stored.label = "Atelier"; });
  store::save_signature(app.store, alice, {.text = "A. Martin"});

  AccountConfig listed = store::require_account(app.store, alice);
  ASSERT_EQ(listed.sender_name, "A. Martin");
  accounts::add_account(app.services, listed, "secret");
  store::save_signature(app.store, alice, {.text = "Alice Martin"});
  EXPECT_EQ(store::require_account(app.store, alice).sender_name, "Alice Martin");

  account.label = alice;
  accounts::add_account(app.services, account, "secret");
  EXPECT_EQ(store::require_account(app.store, alice).label, "Atelier");
}

// Which is how the accounts screen tells the user to mend one whose stored settings no longer read: what
// only Plivet knows of its mail stays, where a removal would take it away.
TEST(AddAccount, AddedAgainAnAccountWhoseSettingsDoNotReadIsMendedWithWhatPlivetKeptOfIt) {
  MailServer server;
  TestApp app;
  const AccountConfig account = server.account();
  accounts::add_account(app.services, account, "secret");
  store_mail(app.store, inbox_folder, 7, false, {.account_id = alice});
  store::set_star(app.store, alice, {}, 7, true);
  reply_drafts::save(app.store, alice, 7, "Merci", {}, {});
  app.store.execute("UPDATE accounts SET config = '{' WHERE id = ?1", alice);

  accounts::add_account(app.services, account, "secret");
  EXPECT_EQ(store::list_accounts(app.store), std::vector{account});
  EXPECT_THAT(store::unreadable_accounts(app.store), IsEmpty());
  EXPECT_TRUE(store::find_mail_row(app.store, alice, inbox_folder, 7).value().starred);
  EXPECT_TRUE(reply_drafts::find(app.store, alice, 7));
}

}  // namespace
}  // namespace plivet::test
