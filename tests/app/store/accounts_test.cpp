#include "app/store/accounts.hpp"

#include "app/store/decisions.hpp"
#include "app/store/folders.hpp"
#include "app/store/listing.hpp"
#include "app/store/reminders.hpp"
#include "app/store/settings.hpp"
#include "app/store/signatures.hpp"
#include "app/store/triage.hpp"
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
}

// Nothing can be done with an account whose settings do not read, but it must not hide the others.
TEST_F(StoredAccounts, OneWhoseSettingsDoNotReadIsSetApartWithWhy) {
  for (const char* id : {"a@x.fr", "b@x.fr", "c@x.fr"}) save_account(store, {.id = id, .email = id});
  for (const char* config : {"{}", R"({"id":"b@x.fr","email":)"}) {
    SCOPED_TRACE(config);
    store.execute("UPDATE accounts SET config = ?1 WHERE id = 'b@x.fr'", std::string(config));
    EXPECT_THAT(mapped(list_accounts(store), &AccountConfig::id), ElementsAre("a@x.fr", "c@x.fr"));
    EXPECT_THAT(account_addresses(store), ElementsAre("a@x.fr", "c@x.fr"));

    const std::vector<StoredAccount> unreadable = unreadable_accounts(store);
    ASSERT_THAT(unreadable, SizeIs(1));
    EXPECT_EQ(unreadable[0].account, AccountConfig{.id = "b@x.fr"});
    EXPECT_EQ(unreadable[0].unreadable, "leur enregistrement est incomplet ou abîmé");
    EXPECT_EQ(failure_of([&] { require_account(store, "b@x.fr"); }),
              "réglages du compte illisibles : leur enregistrement est incomplet ou abîmé");
  }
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

// The same address added again, on another server that numbers its mail from 1 as well.
TEST_F(StoredAccounts, OneAddedAgainFindsNothingOfTheFormerMailOnItsOwn) {
  const std::string folder_id = create_folder(store, "Factures", std::nullopt).id;
  store_mail(store, inbox_folder, 1, false, {.account_id = "a@x.fr", .message_id = "old@x"});
  store_mail(store, inbox_folder, 2, false, {.account_id = "a@x.fr", .message_id = "binned@x"});
  save_folder_state(store, "a@x.fr", inbox_folder, {.uid_validity = 1, .last_uid = 2});
  set_star(store, "a@x.fr", std::nullopt, 1, true);
  save_reminder(store, {.account_id = "a@x.fr", .uid = 1, .at = "2026-04-01T08:00"});
  save_ai_label(store, "a@x.fr", 1, folder_id);
  note_leaving_inbox(store, "a@x.fr", {2}, "Trash");
  store.execute("DELETE FROM messages WHERE uid = 2");
  // Held by a process that ended while its reply left.
  const Instant now = store.clock().now();
  ASSERT_TRUE(claim_reply(store, "a@x.fr", inbox_folder, 1, "ended", now, now + std::chrono::hours(3)));

  delete_account(store, "a@x.fr");
  store_mail(store, inbox_folder, 1, false, {.account_id = "a@x.fr", .message_id = "new@x"});
  store_mail(store, inbox_folder, 2, false, {.account_id = "a@x.fr", .message_id = "other@x"});
  set_mail_choice(store, "a@x.fr", 2, {.bucket = Bucket::spam});
  // The binned mail comes back, numbered anew.
  store_mail(store, inbox_folder, 3, false, {.account_id = "a@x.fr", .message_id = "binned@x"});
  const MailRow first = find_mail_row(store, "a@x.fr", inbox_folder, 1).value();
  EXPECT_FALSE(first.starred);
  EXPECT_EQ(first.folder_id, std::nullopt);
  EXPECT_EQ(find_mail_row(store, "a@x.fr", inbox_folder, 2).value().choice.bucket, Bucket::spam);
  EXPECT_EQ(find_mail_row(store, "a@x.fr", inbox_folder, 3).value().choice, Choice{});
  EXPECT_THAT(list_reminders(store), IsEmpty());
  EXPECT_EQ(folder_state(store, "a@x.fr", inbox_folder), std::nullopt);
  EXPECT_TRUE(claim_reply(store, "a@x.fr", inbox_folder, 1, "new", now, now + std::chrono::hours(3)));
}

}  // namespace
}  // namespace plivet::test
