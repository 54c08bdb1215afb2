#include "app/organize/accounts.hpp"
#include "app/organize/choices.hpp"
#include "app/organize/folders.hpp"
#include "app/organize/reminders.hpp"
#include "app/organize/stars.hpp"
#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"
#include "app/store/reminders.hpp"
#include "app/store/settings.hpp"
#include "app/store/signatures.hpp"
#include "base/lists.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

struct Organize : testing::Test, TestApp {};

TEST_F(Organize, ANewFolderIsRefusedTheNameOfASibling) {
  EXPECT_EQ(organize::create_folder(store, "Factures", std::nullopt, " à payer ").description, "à payer");
  const std::string clients = organize::create_folder(store, "Clients", std::nullopt, " ").id;
  organize::create_folder(store, "Été", clients, std::nullopt);
  const std::pair<const char*, std::optional<std::string>> refused[] = {
      {"FACTURES", std::nullopt}, {" /factures/ ", std::nullopt}, {"e\u0301te\u0301", clients}};
  for (const auto& [name, parent] : refused) {
    EXPECT_EQ(failure_of([&] { organize::create_folder(store, name, parent, "autre"); }),
              "une catégorie voisine porte déjà ce nom")
        << name;
  }
  organize::create_folder(store, "été", std::nullopt, std::nullopt);
  EXPECT_THAT(mapped(store::list_folders(store), &LocalFolder::name),
              UnorderedElementsAre("Factures", "Clients", "Été", "été"));
  EXPECT_EQ(store::get_setting<int>(store, store::keys::labels_recheck), 1);
}

TEST_F(Organize, AFolderWhoseDescriptionCannotBeSavedIsNotMade) {
  store.run_script(
      "CREATE TRIGGER full BEFORE UPDATE OF description ON folders BEGIN SELECT raise(FAIL, 'disque plein'); "
      "END");
  EXPECT_EQ(failure_of([&] { organize::create_folder(store, "Devis", std::nullopt, "à faire"); }),
            "disque plein");
  EXPECT_THAT(store::list_folders(store), IsEmpty());
}

TEST_F(Organize, FoldersAreOrderedAndStyled) {
  std::map<std::string, std::string> ids;
  for (const char* name : {"gamma", "Beta", "alpha", "zeta"})
    ids[name] = store::resolve_folder_path(store, name).id;
  store::set_folder_order(store, {ids["zeta"], "gone"});
  EXPECT_THAT(mapped(store::list_folders(store), &LocalFolder::name),
              ElementsAre("zeta", "alpha", "Beta", "gamma"));

  for (const char* color : {"#abc", "red", "#abcdeg", "#-12345", "#abcdef0"}) {
    store::set_folder_style(store, ids["zeta"], true, color);
    EXPECT_EQ(store::list_folders(store).front().color, std::nullopt) << color;
  }
  EXPECT_EQ(failure_of([&] { store::set_folder_style(store, "gone", false, std::nullopt); }),
            "catégorie introuvable");
}

TEST_F(Organize, RemindersAreCheckedOrderedAndRearmed) {
  store::save_account(store, {.id = "a", .email = "a@x.fr"});
  store::save_reminder(store, {"a", 1, "2026-02-01T08:00", true});
  organize::set_reminder(store, "a", 1, "2026-03-01T10:15");
  organize::set_reminder(store, "a", 2, "2026-03-01T9:30");
  organize::set_reminder(store, "a", 3, "2026-02-28T21:00");
  organize::set_reminder(store, "a", 3, std::nullopt);
  for (const char* at : {"", "2026-02-30T08:00", "2026-03-01T08:00:00", "2026-03-01T24:30", "demain"}) {
    EXPECT_EQ(failure_of([&] { organize::set_reminder(store, "a", 1, at); }), "date de rappel illisible")
        << at;
  }
  EXPECT_THAT(store::list_reminders(store),
              ElementsAre(Reminder{"a", 2, "2026-03-01T09:30"}, Reminder{"a", 1, "2026-03-01T10:15"}));
}

TEST_F(Organize, AMailOfAnAccountNoLongerStoredIsNeitherStarredNorReminded) {
  using Star = std::tuple<std::string, int64_t>;
  store::save_reminder(store, {"gone", 1, "2026-02-01T08:00"});
  store::set_star(store, "gone", std::nullopt, 1, true);
  EXPECT_EQ(failure_of([&] { organize::set_star(store, "gone", "Sent", 2, true); }), "compte introuvable");
  EXPECT_EQ(failure_of([&] { organize::set_reminder(store, "gone", 2, "2026-03-01T10:15"); }),
            "compte introuvable");
  EXPECT_THAT(store::list_reminders(store), ElementsAre(Reminder{"gone", 1, "2026-02-01T08:00"}));
  EXPECT_THAT(store.query<Star>("SELECT folder, uid FROM stars"), ElementsAre(Star{"INBOX", 1}));

  // What was left behind can still be taken away.
  organize::set_star(store, "gone", std::nullopt, 1, false);
  organize::set_reminder(store, "gone", 1, std::nullopt);
  EXPECT_THAT(store::list_reminders(store), IsEmpty());
  store::save_account(store, {.id = "gone", .email = "gone@x.fr"});
  organize::set_star(store, "gone", "Sent", 2, true);
  EXPECT_THAT(store.query<Star>("SELECT folder, uid FROM stars"), ElementsAre(Star{"Sent", 2}));
}

TEST_F(Organize, AMailOfAnAccountNoLongerStoredTakesNoChoice) {
  using Chosen = std::tuple<std::string, int64_t>;
  store::set_mail_choice(store, "gone", 1, {.bucket = Bucket::spam});
  EXPECT_EQ(failure_of([&] { organize::set_mail_choice(store, "gone", 2, {.category = Category::invoice}); }),
            "compte introuvable");
  EXPECT_THAT(store.query<Chosen>("SELECT account_id, uid FROM user_choices"),
              ElementsAre(Chosen{"gone", 1}));

  // What was left behind can still be taken away.
  organize::set_mail_choice(store, "gone", 1, {});
  EXPECT_THAT(store.query<Chosen>("SELECT account_id, uid FROM user_choices"), IsEmpty());
  store::save_account(store, {.id = "gone", .email = "gone@x.fr"});
  organize::set_mail_choice(store, "gone", 2, {.category = Category::invoice});
  EXPECT_THAT(store.query<Chosen>("SELECT account_id, uid FROM user_choices"),
              ElementsAre(Chosen{"gone", 2}));
}

TEST_F(Organize, RenamingAnAccountChangesOnlyItsLabel) {
  store::save_account(store, {.id = "a", .email = "marie.dupont@x.fr"});
  organize::rename_account(store, "a", " é" + std::string(49, 'e'));
  EXPECT_EQ(store::require_account(store, "a").label, "é" + std::string(39, 'e'));
  organize::rename_account(store, "a", " ");
  EXPECT_EQ(store::require_account(store, "a").label, "marie.dupont@x.fr");
  EXPECT_EQ(failure_of([&] { organize::rename_account(store, "b", "x"); }), "compte introuvable");

  store::save_signature(store, "a", {.text = "Marie Martin"});
  EXPECT_EQ(store::require_account(store, "a").sender_name, "Marie Martin");
}

TEST_F(Organize, AnAccountColourIsLowerCasedOrRemoved) {
  organize::set_account_color(store, "a", "#00AAFF");
  organize::set_account_color(store, "b", "#112233");
  organize::set_account_color(store, "b", "red");
  EXPECT_EQ(store::account_colors(store), (store::AccountColors{{"a", "#00aaff"}}));
}

}  // namespace
}  // namespace plivet::test
