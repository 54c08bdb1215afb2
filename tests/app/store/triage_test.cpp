#include "app/store/triage.hpp"

#include "base/lists.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

using namespace plivet::store;

struct SenderHistory : testing::Test, TestApp {
  const std::string account = "a";

  // Later UIDs are newer.
  void keep(uint32_t uid, std::string sender = "ann@a.example") {
    store_mail(
        store, inbox_folder, uid, true,
        {.account_id = account, .from = {.email = std::move(sender)}, .date = clock.now() + uid * 1min});
  }
  void sort_as(uint32_t uid, Category category) {
    save_triage(store, account, uid, {.category = category}, std::nullopt, {});
  }
  std::vector<Category> history(Store& from) {
    return mapped(sender_history(from, account, " Ann@A.example ", 99), &Classification::category);
  }
  std::vector<Category> history() { return history(store); }
};

// The lookup reads the copies of sender and date that a verdict keeps, so every way of writing either a
// verdict or its mail must reach them.
TEST_F(SenderHistory, FollowsVerdictsAndMailsHoweverTheyAreWritten) {
  using enum Category;
  for (uint32_t uid = 1; uid <= 6; ++uid) keep(uid, uid == 4 ? "bob@b.example" : "ann@a.example");
  sort_as(1, spam);
  sort_as(2, invoice);
  sort_as(4, newsletter);
  EXPECT_THAT(history(), ElementsAre(invoice, spam));

  sort_as(7, notification);
  keep(7);
  sort_as(1, recruitment);
  EXPECT_THAT(history(), ElementsAre(notification, invoice, recruitment));

  keep(8, "bob@b.example");
  rekey_local_rows(store, account, inbox_folder, 7, 8);
  EXPECT_THAT(history(), ElementsAre(invoice, recruitment));
  keep(8);
  EXPECT_THAT(history(), ElementsAre(notification, invoice, recruitment));

  rekey_local_rows(store, account, inbox_folder, 8, 9);
  store.execute("DELETE FROM messages WHERE uid = 2");
  EXPECT_THAT(history(), ElementsAre(recruitment));
  keep(2, "bob@b.example");
  EXPECT_THAT(history(), ElementsAre(recruitment));
}

// The database lowers only ASCII letters: an address with a capital beyond them still finds its own mail.
TEST_F(SenderHistory, AnAddressWithAnAccentedCapitalFindsItsMail) {
  keep(1, "Élodie@A.example");
  keep(2, "élodie@a.example");
  sort_as(1, Category::invoice);
  sort_as(2, Category::spam);
  EXPECT_THAT(mapped(sender_history(store, account, "Élodie@a.example", 99), &Classification::category),
              ElementsAre(Category::spam, Category::invoice));
}

TEST_F(SenderHistory, AnOlderFileKnowsWhichOfItsMailsWereSorted) {
  store.run_script(R"(
      DROP INDEX triage_by_sender;
      DROP TRIGGER verdict_copies_its_mail; DROP TRIGGER new_verdict_copies_its_mail;
      DROP TRIGGER stored_mail_reaches_its_verdict; DROP TRIGGER rewritten_mail_reaches_its_verdict;
      ALTER TABLE triage DROP COLUMN mail_sender; ALTER TABLE triage DROP COLUMN mail_date)");
  using enum Category;
  for (uint32_t uid = 1; uid <= 4; ++uid) keep(uid);
  sort_as(1, invoice);
  sort_as(2, spam);
  sort_as(3, newsletter);
  store.execute("UPDATE messages SET date = '2000-01-01T00:00:00Z' WHERE uid = 3");

  Store migrated(profile.path() / "plivet.db", clock);
  EXPECT_THAT(history(migrated), ElementsAre(spam, invoice, newsletter));
}

// The note grows with every passage while none has the model: each addition drops what needs it no more.
TEST_F(SenderHistory, MailOwedToTheModelLeavesTheNoteOnceSortedGoneOrTooOld) {
  for (uint32_t uid = 1; uid <= 4; ++uid) keep(uid);
  owe_ai_sorting(store, account, {1, 2, 3, 4, 5}, clock.now() - 1h);
  EXPECT_THAT(ai_owed_uids(store, account), ElementsAre(1, 2, 3, 4, 5));

  sort_as(1, Category::invoice);
  store.execute("UPDATE messages SET date = '2000-01-01T00:00:00Z' WHERE uid = 2");
  store.execute("DELETE FROM messages WHERE uid = 3");
  owe_ai_sorting(store, account, {6}, clock.now() - 1h);
  // 5 was noted but never came down: the passage that wants it again notes it again.
  EXPECT_THAT(ai_owed_uids(store, account), ElementsAre(4, 6));
}

}  // namespace
}  // namespace plivet::test
