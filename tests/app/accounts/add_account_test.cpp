#include "app/accounts/roster.hpp"
#include "app/store/secrets.hpp"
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

}  // namespace
}  // namespace plivet::test
