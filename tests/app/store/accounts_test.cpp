#include "app/store/accounts.hpp"

#include "app/store/settings.hpp"
#include "app/store/signatures.hpp"
#include "base/lists.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

using namespace plivet::store;

struct StoredAccounts : testing::Test, TestApp {};

TEST_F(StoredAccounts, ComeInTheUsersOrderThenByCreation) {
  for (const char* id : {"z", "b", "c", "a", "z"}) save_account(store, {.id = id});
  set_setting(store, keys::account_order, std::vector<std::string>{"c", "gone", "b", "c"});
  EXPECT_THAT(mapped(list_accounts(store), &AccountConfig::id), ElementsAre("c", "b", "z", "a"));

  store.execute("UPDATE accounts SET config = '{}' WHERE id = 'a'");
  EXPECT_EQ(failure_of([&] { list_accounts(store); }), "missing field `id`");
}

TEST_F(StoredAccounts, ASenderNameIsGuessedFromSignaturesThenFromTheAddress) {
  save_account(store, {.id = "own", .email = "marie.dupont@x.fr", .sender_name = "  "});
  save_account(store, {.id = "role", .email = "contact@x.fr"});
  save_account(store, {.id = "named", .email = "m@x.fr", .sender_name = "Marie"});
  auto names = [&] { return mapped(list_accounts(store), &AccountConfig::sender_name); };
  EXPECT_THAT(names(), ElementsAre("Marie Dupont", std::nullopt, "Marie"));

  save_signature(store, "named", {.text = "Dr Marie D.\nACME"});
  EXPECT_THAT(names(), ElementsAre("Dr Marie D.", std::nullopt, "Marie"));

  save_signature(store, "own", {.text = "Marie chez elle"});
  save_signature(store, "role", {.text = "Service clients"});
  EXPECT_THAT(names(), ElementsAre("Marie chez elle", "Service clients", "Marie"));
}

TEST_F(StoredAccounts, ASignatureFallsBackOnItsPlainTextForm) {
  EXPECT_EQ(signature_settings(store, "a"), SignatureSettings{});

  set_setting_json(store, keys::signature("a"), R"({"html":"lacks its text"})");
  set_setting_json(store, keys::plain_signature("a"), R"(" A & B\nParis\n")");
  EXPECT_EQ(signature_settings(store, "a"), (SignatureSettings{"A &amp; B<br>\nParis", "A & B\nParis"}));

  set_setting_json(store, keys::signature("a"), R"({"html":"h","text":"t","replies":false})");
  EXPECT_EQ(signature_settings(store, "a"), (SignatureSettings{"h", "t", true, false}));
}

}  // namespace
}  // namespace plivet::test
