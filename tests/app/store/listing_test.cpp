#include "app/store/listing.hpp"

#include <numeric>

#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"
#include "app/store/folders.hpp"
#include "app/store/presets.hpp"
#include "base/lists.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

using namespace plivet::store;
using std::chrono::days;

struct Listing : testing::Test, TestApp {
  EmailMessage mail{.account_id = "a", .from = {.email = "Zoe@acme.fr"}, .date = clock.now()};

  void keep(uint32_t uid, bool seen = true, std::string_view folder = inbox_folder) {
    store.execute(
        "INSERT OR REPLACE INTO messages (account_id, folder, uid, seen, date, email) VALUES ('a', ?1, ?2, "
        "?3, ?4, ?5)",
        folder, uid, seen, to_rfc3339(mail.date), json::write(mail));
  }
  // UID 1 is the newest.
  void keep_many(uint32_t count, bool (*seen)(uint32_t uid)) {
    store.transaction([&] {
      for (uint32_t uid = 1; uid <= count; ++uid, mail.date -= 1min) keep(uid, seen(uid));
    });
  }
  void sort(const std::string& verdict, std::string_view signals = "[]") {
    store.execute(
        "INSERT OR REPLACE INTO triage (account_id, folder, uid, classification, signals) VALUES ('a', "
        "'INBOX', 1, ?1, ?2)",
        verdict, signals);
  }
  void sort_as(Category category) { sort(json::write(Classification{.category = category})); }
  void label(const std::string& folder_id) {
    store.execute("INSERT OR REPLACE INTO ai_labels VALUES ('a', 'INBOX', 1, ?1)", folder_id);
  }
  void add_rule(Preset preset) {
    if (preset.conditions.empty()) preset.conditions = {{ConditionType::from_domain, "acme.fr"}};
    save_preset(store, std::move(preset));
  }

  MailRow row(uint32_t uid = 1) { return find_mail_row(store, "a", inbox_folder, uid).value(); }
  std::vector<uint32_t> listed(uint32_t limit) {
    return mapped(list_mail_rows(store, "a", inbox_folder, limit), &MailRow::uid);
  }
};

TEST_F(Listing, HoldsTheNewestMailsThenTheOlderUnseenOnes) {
  keep(99, false, "Sent");
  keep_many(8, [](uint32_t uid) { return uid != 2 && uid != 5 && uid != 7; });
  EXPECT_THAT(listed(3), ElementsAre(1, 2, 3, 5, 7));
  EXPECT_THAT(listed(0), ElementsAre(2, 5, 7));
  EXPECT_THAT(listed(no_limit), SizeIs(8));
  EXPECT_THAT(
      mapped(find_mail_rows(store, "a", inbox_folder, {8, 99, 0, 3, 8}, Unreadable::fails), &MailRow::uid),
      ElementsAre(3, 8));
  EXPECT_EQ(row().folder, std::nullopt);
  EXPECT_EQ(find_mail_row(store, "a", "Sent", 99)->folder, "Sent");
}

// Mails of one date come highest UID first, the older unseen ones too.
TEST_F(Listing, MailsOfOneDateAreOrderedByUid) {
  for (uint32_t uid = 1; uid <= 5; ++uid) keep(uid, uid == 3 || uid > 4);
  EXPECT_THAT(listed(2), ElementsAre(5, 4, 2, 1));
  EXPECT_THAT(listed(0), ElementsAre(4, 2, 1));
}

TEST_F(Listing, StopsAtFiveHundredOlderUnseenMails) {
  keep_many(1200, [](uint32_t uid) { return uid <= 20; });
  std::vector<uint32_t> newest(1100);
  std::iota(newest.begin(), newest.end(), 1);
  EXPECT_EQ(listed(600), newest);
}

TEST_F(Listing, AMailThatDoesNotReadHidesNoOther) {
  keep_many(1200, [](uint32_t) { return true; });
  store.execute("UPDATE messages SET email = '{\"subject\":\"Secret\"}' WHERE uid IN (3, 900)");
  store.execute("UPDATE messages SET email = 'Secret{' WHERE uid = 1100");

  testing::internal::CaptureStderr();
  std::vector<uint32_t> rows = listed(no_limit);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(rows, SizeIs(1197));
  EXPECT_THAT(rows, Not(Contains(testing::AnyOf(3, 900, 1100))));
  EXPECT_EQ(log, "[mails] compte a, dossier « INBOX » : mail illisible laissé de côté, UID 3, 900, 1100\n");

  testing::internal::CaptureStderr();
  json::Writer array;
  array.begin_array();
  write_mail_rows(array, store, "a", inbox_folder, no_limit);
  array.end_array();
  EXPECT_THAT(json::read<std::vector<MailRow>>(array.take()), SizeIs(1197));
  // Taken for gone, it would have its reminder or draft given up.
  EXPECT_EQ(failure_of([&] { find_mail_row(store, "a", inbox_folder, 900); }),
            "la copie enregistrée du mail 900 est illisible : elle est incomplète ou abîmée");
  EXPECT_EQ(row(4).uid, 4);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), Not(HasSubstr("Secret")));
}

// A row under what no mail can have for a UID is left out, as a column of another type is.
TEST_F(Listing, AMailUnderNoUidHidesNoOther) {
  keep_many(4, [](uint32_t uid) { return uid % 2 == 0; });
  for (const char* uid : {"-1", "4294967296", "2.5", "'x'"}) {
    SCOPED_TRACE(uid);
    store.execute(fmt::format("UPDATE messages SET uid = {} WHERE uid = 1", uid));
    EXPECT_THAT(listed(2), ElementsAre(2, 3));
    EXPECT_THAT(listed(0), ElementsAre(3));
    store.execute(fmt::format("UPDATE messages SET uid = 1 WHERE uid = {}", uid));
  }
}

TEST_F(Listing, WrittenInBatchesItIsTheSameJson) {
  keep_many(1200, [](uint32_t) { return true; });
  store.execute("UPDATE messages SET seen = 'unreadable' WHERE uid BETWEEN 150 AND 650");
  json::Writer array;
  array.begin_array();
  write_mail_rows(array, store, "a", "Empty", no_limit);
  write_mail_rows(array, store, "a", inbox_folder, no_limit, [](MailRow& row) { row.starred = true; });
  array.end_array();

  std::vector<MailRow> rows = list_mail_rows(store, "a", inbox_folder, no_limit);
  ASSERT_EQ(rows.size(), 699);
  for (MailRow& row : rows) row.starred = true;
  EXPECT_TRUE(array.take() == json::write(rows));
}

TEST_F(Listing, AChoiceBeatsASenderRuleWhichBeatsARuleWhichBeatsTheModel) {
  const std::string labelled = create_folder(store, "Clients", std::nullopt).id;
  keep(1);
  sort_as(Category::press);
  label(labelled);
  auto decided = [&] {
    MailRow listed = row();
    return std::tuple(listed.forced_bucket, listed.forced_by, listed.classification->category,
                      listed.folder_id, listed.folder_by);
  };
  using testing::FieldsAre;
  EXPECT_THAT(decided(), FieldsAre(std::nullopt, std::nullopt, Category::press, labelled, FolderBy::ai));

  add_rule({.name = "rule",
            .importance = Importance::high,
            .bucket = Bucket::filed,
            .category = Category::invoice,
            .folder_id = "f1"});
  EXPECT_THAT(decided(),
              FieldsAre(Bucket::filed, ForcedBy::preset, Category::invoice, "f1", FolderBy::preset));

  set_sender_rule(store, "zoe@ACME.fr", {Bucket::check, Category::meeting, "f2"});
  EXPECT_THAT(decided(),
              FieldsAre(Bucket::check, ForcedBy::sender, Category::meeting, "f2", FolderBy::sender));

  set_mail_choice(store, "a", 1, {Bucket::answer, Category::personal, "f3"});
  EXPECT_THAT(decided(), FieldsAre(Bucket::answer, ForcedBy::mail, Category::personal, "f3", FolderBy::mail));

  set_mail_choice(store, "a", 1, {.bucket = Bucket::spam});
  EXPECT_THAT(decided(), FieldsAre(Bucket::spam, ForcedBy::mail, Category::meeting, "f2", FolderBy::sender));
  EXPECT_EQ(row().classification->importance, Importance::high);
}

TEST_F(Listing, TheOldestRuleThatCanDecideApplies) {
  keep(1);
  add_rule({.name = "disabled", .enabled = false, .bucket = Bucket::spam});
  add_rule({.name = "decides nothing", .importance = Importance::low});
  save_preset(store, {.name = "no condition", .bucket = Bucket::spam});
  add_rule(
      {.name = "by category", .conditions = {{ConditionType::category, "press"}}, .bucket = Bucket::filed});
  add_rule({.name = "by domain", .category = Category::invoice});
  EXPECT_EQ(row().preset, "by domain");
  EXPECT_EQ(row().classification, std::nullopt);
  sort_as(Category::press);
  EXPECT_EQ(row().preset, "by category");
}

// The category that the user gave the mail, or its sender, is the one the user sees.
TEST_F(Listing, ARuleOnACategoryTestsTheOneShown) {
  keep(1);
  sort_as(Category::newsletter);
  for (Category category : {Category::newsletter, Category::invoice}) {
    add_rule({.name = std::string(id_of(category)),
              .conditions = {{ConditionType::category, std::string(id_of(category))}},
              .bucket = Bucket::filed});
  }
  EXPECT_EQ(row().preset, "newsletter");
  set_sender_rule(store, "zoe@acme.fr", {.category = Category::invoice});
  EXPECT_EQ(row().preset, "invoice");
  set_mail_choice(store, "a", 1, {.category = Category::personal});
  EXPECT_EQ(row().preset, std::nullopt);
  EXPECT_EQ(row().forced_bucket, std::nullopt);

  // Nor does it wait for the model to have sorted the mail.
  keep(2);
  set_mail_choice(store, "a", 2, {.category = Category::invoice});
  EXPECT_EQ(row(2).preset, "invoice");
  EXPECT_EQ(row(2).forced_bucket, Bucket::filed);
  EXPECT_EQ(row(2).category(), Category::invoice);
  keep(3);
  EXPECT_EQ(row(3).preset, "invoice");
  EXPECT_EQ(row(3).category(), Category::invoice);
  EXPECT_THAT(json::write(row(3)), HasSubstr(R"("sender_category":"invoice")"));
}

TEST_F(Listing, AnImportantLabelResistsRulesAndALabelDiesWithItsFolder) {
  ensure_important_folder(store);
  keep(1);
  label("deleted");
  EXPECT_EQ(row().folder_id, std::nullopt);

  add_rule({.name = "rule", .folder_id = "f1"});
  label(list_folders(store).front().id);
  EXPECT_EQ(row().folder_by, FolderBy::ai);
}

TEST_F(Listing, UnsortedMailIsFiledAfterThirtyDays) {
  keep(1);
  sort("unreadable", R"(["bulk_mail","unknown"])");
  clock.advance(days(30));
  EXPECT_EQ(row().forced_by, std::nullopt);
  clock.advance(1s);
  EXPECT_EQ(row().forced_by, ForcedBy::old);
  EXPECT_EQ(row().forced_bucket, Bucket::filed);
  EXPECT_THAT(row().signals, IsEmpty());
  sort_as(Category::other);
  EXPECT_EQ(row().forced_by, std::nullopt);
}

TEST_F(Listing, OwnMailMustAlsoBeAnsweredToOneself) {
  save_account(store, {.id = "a", .email = " zoe@ACME.fr"});
  save_account(store, {.id = "b", .email = "zoe@home.fr"});
  const std::pair<std::vector<Header>, bool> cases[] = {
      {{}, true},
      {{{"reply-to", "Zoé <Zoe@home.fr>, zoe@acme.fr"}, {"Reply-To", "visitor@x.fr"}}, true},
      {{{"Reply-To", "nobody"}}, true},
      {{{"Reply-To", "zoe@home.fr, visitor@x.fr"}}, false},
  };
  for (const auto& [headers, from_me] : cases) {
    mail.headers = headers;
    keep(1);
    EXPECT_EQ(row().from_me, from_me) << json::write(headers);
  }
}

TEST_F(Listing, MarksBelongToOneMailOfOneFolder) {
  keep(1);
  set_star(store, "a", "Sent", 1, true);
  mark_replied(store, "a", "Sent", 1);
  EXPECT_FALSE(row().starred || row().replied);

  set_star(store, "a", std::nullopt, 1, true);
  mark_replied(store, "a", inbox_folder, 1);
  EXPECT_TRUE(row().starred && row().replied);

  set_star(store, "a", "INBOX", 1, false);
  unmark_replied(store, "a", 1);
  EXPECT_FALSE(row().starred || row().replied);
}

}  // namespace
}  // namespace plivet::test
