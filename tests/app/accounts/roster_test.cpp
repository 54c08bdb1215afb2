#include "app/accounts/roster.hpp"

#include "app/store/mail_cache.hpp"
#include "app/store/secrets.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

TEST(RemovingAnAccount, TakesItsSecretsAndMailAndNoOthers) {
  TestApp app;
  for (const std::string& id : {alice, bob}) {
    store_account(app, {.id = id});
    store::write_secret(app.keyring, store::refresh_token_entry(id), "refresh");
    store_mail(app.store, inbox_folder, 1, false, {.account_id = id});
  }
  accounts::remove_account(app.services, alice);
  accounts::remove_account(app.services, "unknown");

  for (auto entry : {store::password_entry, store::refresh_token_entry}) {
    EXPECT_FALSE(store::read_secret(app.keyring, entry(alice)));
    EXPECT_TRUE(store::read_secret(app.keyring, entry(bob)));
  }
  ASSERT_THAT(accounts::accounts_overview(app.store), SizeIs(1));
  store::save_account(app.store, {.id = alice});
  for (const auto& overview : accounts::accounts_overview(app.store)) {
    EXPECT_EQ(overview.messages, overview.account.id == bob ? 1 : 0);
  }
}

}  // namespace
}  // namespace plivet::test
