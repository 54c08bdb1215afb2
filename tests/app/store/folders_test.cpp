#include "app/store/folders.hpp"

#include "app/store/decisions.hpp"
#include "app/store/presets.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

using namespace plivet::store;

struct LocalFolders : testing::Test, TestApp {
  std::string at(std::string_view path) { return resolve_folder_path(store, path).id; }
  std::vector<std::string> paths() {
    return mapped(list_folders(store),
                  [&](const LocalFolder& folder) { return folder_paths(store).at(folder.id); });
  }
};

TEST_F(LocalFolders, AreFoundAgainWhateverTheCaseOrSeparator) {
  const std::string id = at("Clients › ACME > été");
  EXPECT_EQ(at(" clients//acme / ÉTÉ/ "), id);
  // The accents written as marks after their letters, as some systems send them.
  EXPECT_EQ(at("Clients / ACME / E\u0301TE\u0301"), id);
  EXPECT_EQ(folder_id_by_path(store, "clients / acme / e\u0301te\u0301"), id);
  EXPECT_EQ(create_folder(store, " /a/b/ ", std::nullopt).name, "a/b");
  EXPECT_NE(at("été"), id);
  EXPECT_THAT(paths(),
              UnorderedElementsAre("Clients", "Clients / ACME", "Clients / ACME / été", "a/b", "été"));

  EXPECT_EQ(failure_of([&] { at(" / > "); }), "chemin de dossier vide");
  EXPECT_EQ(failure_of([&] { create_folder(store, " // ", std::nullopt); }), "donne un nom au dossier");
  EXPECT_EQ(failure_of([&] { create_folder(store, "x", "gone"); }), "dossier parent introuvable");
}

TEST_F(LocalFolders, ThoseWithoutAPlaceComeByNameWhateverTheCaseOfTheirAccents) {
  for (std::string_view name : {"Été", "étudiants", "Achats", "ACHATS 2024", "Factures", "E\u0301pices"})
    at(name);
  EXPECT_THAT(paths(), ElementsAre("Achats", "ACHATS 2024", "Factures", "E\u0301pices", "étudiants", "Été"));
  set_folder_order(store, {at("Été")});
  EXPECT_THAT(paths(), ElementsAre("Été", "Achats", "ACHATS 2024", "Factures", "E\u0301pices", "étudiants"));
}

TEST_F(LocalFolders, AreLookedUpByPathEvenWhereAPathReadsAsAnId) {
  const std::string named = at("a");
  const std::string lookalike = at(named);
  EXPECT_NE(lookalike, named);
  EXPECT_EQ(folder_id_by_path(store, named), lookalike);
  EXPECT_EQ(folder_id_by_path(store, " A "), named);
  EXPECT_EQ(folder_id_by_path(store, "b"), std::nullopt);
}

TEST_F(LocalFolders, AreNoDeeperThanAPathShows) {
  const std::string deepest = text::join(std::vector<std::string>(17, "x"), " / ");
  EXPECT_EQ(failure_of([&] { at(deepest + " > x"); }),
            "chemin de dossier trop profond (18 niveaux, 17 au plus)");
  EXPECT_THAT(list_folders(store), IsEmpty());
  const std::string last = at(deepest);
  EXPECT_EQ(folder_paths(store).at(last), deepest);

  // Nor one level at a time, made there or moved there with what lies under it.
  EXPECT_EQ(failure_of([&] { create_folder(store, "y", last); }),
            "chemin de dossier trop profond (18 niveaux, 17 au plus)");
  const std::string a = at("a");
  const std::string b = at("a / b");
  EXPECT_EQ(failure_of([&] { update_folder(store, a, "a", last); }),
            "chemin de dossier trop profond (19 niveaux, 17 au plus)");
  EXPECT_EQ(folder_paths(store).at(b), "a / b");

  // One made deeper by an earlier version can still be renamed where it lies.
  store.execute("INSERT INTO folders (id, name, parent_id) VALUES ('older', 'y', ?1)", last);
  update_folder(store, "older", "z", last);
  const std::vector<LocalFolder> all = list_folders(store);
  EXPECT_EQ(find_by(all, &LocalFolder::id, "older")->name, "z");
}

TEST_F(LocalFolders, ANameCannotHoldTheSeparatorOfPaths) {
  at("Clients/ACME");
  const std::string top = create_folder(store, "Fournisseurs", std::nullopt).id;
  constexpr std::string_view refusal =
      "un nom de dossier ne peut pas contenir « / » entre deux espaces, qui sépare les niveaux d'un chemin";
  EXPECT_EQ(failure_of([&] { create_folder(store, "Clients / ACME", std::nullopt); }), refusal);
  EXPECT_EQ(failure_of([&] { update_folder(store, top, " Clients / ACME ", std::nullopt); }), refusal);
  update_folder(store, top, "Clients/ACME", std::nullopt);
  EXPECT_THAT(paths(), UnorderedElementsAre("Clients", "Clients / ACME", "Clients/ACME"));

  // One named so before such names were refused keeps its name when it moves.
  const std::string older = create_folder(store, "Ancien", std::nullopt).id;
  store.execute("UPDATE folders SET name = 'Achats / Ventes' WHERE id = ?1", older);
  update_folder(store, older, "Achats / Ventes", top);
  EXPECT_THAT(paths(), Contains("Clients/ACME / Achats / Ventes"));
}

TEST_F(LocalFolders, CannotMoveUnderThemselvesAndSurviveALoopInTheFile) {
  const std::string leaf = at("a/b/c");
  const std::string top = at("a");
  for (const std::string& parent : {top, leaf}) {
    EXPECT_EQ(failure_of([&] { update_folder(store, top, "a", parent); }),
              "un dossier ne peut pas aller dans un de ses sous-dossiers");
  }
  update_folder(store, leaf, " d ", top);
  EXPECT_THAT(paths(), ElementsAre("a", "a / b", "a / d"));

  // Under a loop, a folder would lie deeper than any path shows.
  store.execute("UPDATE folders SET parent_id = ?2 WHERE id = ?1", top, leaf);
  EXPECT_EQ(failure_of([&] { update_folder(store, at("other"), "other", leaf); }),
            "chemin de dossier trop profond (19 niveaux, 17 au plus)");
  EXPECT_EQ(std::ranges::count(folder_paths(store).at(leaf), '/'), 16);
}

TEST_F(LocalFolders, ARenameOrAMoveNeverGivesTwoSiblingsOneName) {
  const std::string factures = at("Factures");
  const std::string clients = at("Clients");
  const std::string nested = at("Clients / Factures");
  constexpr std::string_view refusal = "une catégorie voisine porte déjà ce nom";
  EXPECT_EQ(failure_of([&] { update_folder(store, clients, " FACTURES ", std::nullopt); }), refusal);
  EXPECT_EQ(failure_of([&] { update_folder(store, nested, "Factures", std::nullopt); }), refusal);
  EXPECT_THAT(paths(), UnorderedElementsAre("Clients", "Clients / Factures", "Factures"));

  update_folder(store, factures, "FACTURES", std::nullopt);
  update_folder(store, nested, "Achats", std::nullopt);
  EXPECT_THAT(paths(), UnorderedElementsAre("Achats", "Clients", "FACTURES"));

  // Two that an earlier version let share a name can still be edited apart.
  store.execute("INSERT INTO folders (id, name) VALUES ('older', 'clients')");
  update_folder(store, "older", "Clients", std::nullopt);
  update_folder(store, "older", "Anciens clients", std::nullopt);
  EXPECT_THAT(paths(), UnorderedElementsAre("Achats", "Anciens clients", "Clients", "FACTURES"));
}

TEST_F(LocalFolders, DeletingOneLiftsItsChildrenAndDetachesWhatNamedIt) {
  at("a/b/c");
  const std::string id = at("a/b");
  const Preset rule = save_preset(store, {.name = "rule", .bucket = Bucket::filed, .folder_id = id});
  set_sender_rule(store, "only@x", {.folder_id = id});
  set_sender_rule(store, "both@x", {.bucket = Bucket::check, .folder_id = id});
  set_mail_choice(store, "account", 1, {.folder_id = id});

  delete_folder(store, id);
  EXPECT_THAT(paths(), ElementsAre("a", "a / c"));
  EXPECT_THAT(list_presets(store),
              ElementsAre(Preset{.id = rule.id, .name = "rule", .bucket = Bucket::filed}));
  EXPECT_THAT(list_sender_rules(store), ElementsAre(SenderRule{"both@x", Bucket::check}));
  EXPECT_FALSE(store.exists("SELECT 1 FROM user_choices"));
}

TEST_F(LocalFolders, DeletingOneLiftsNoChildBesideAFolderOfItsName) {
  at("Factures");
  const std::string parent = at("Clients");
  at("Clients / factures");
  at("Clients / Clients");
  EXPECT_EQ(
      failure_of([&] { delete_folder(store, parent); }),
      "la sous-catégorie « factures » remonterait à côté d'une catégorie du même nom : renomme-la d'abord");
  EXPECT_THAT(paths(),
              UnorderedElementsAre("Clients", "Clients / Clients", "Clients / factures", "Factures"));

  update_folder(store, at("Clients / factures"), "Factures 2024", parent);
  delete_folder(store, parent);
  EXPECT_THAT(paths(), UnorderedElementsAre("Clients", "Factures", "Factures 2024"));
}

TEST_F(LocalFolders, TheImportantOneIsCreatedOnceAndStaysFirstUnpinnedAndUndeletable) {
  at("Archives/Important");
  ensure_important_folder(store);
  const LocalFolder important = list_folders(store).front();
  EXPECT_TRUE(important.important);
  EXPECT_EQ(important.color, "#dc2626");
  EXPECT_THAT(*important.description, StartsWith("Ce qu'il ne faut pas oublier"));
  EXPECT_EQ(get_setting<int>(store, keys::labels_recheck), 1);

  set_folder_style(store, important.id, true, std::nullopt);
  set_folder_order(store, {at("Archives"), important.id});
  ensure_important_folder(store);
  EXPECT_THAT(paths(), ElementsAre("Important", "Archives", "Archives / Important"));
  EXPECT_EQ(list_folders(store).front(), important);
  EXPECT_THAT(failure_of([&] { delete_folder(store, important.id); }),
              StartsWith("la catégorie Important reste"));
}

TEST_F(LocalFolders, EveryChangeOfADescriptionHasMailLabelledAgain) {
  const std::string id = at("Factures");
  set_folder_description(store, id, " à payer ");
  EXPECT_EQ(list_folders(store).front().description, "à payer");
  set_folder_description(store, id, " ");
  EXPECT_EQ(list_folders(store).front().description, std::nullopt);
  EXPECT_EQ(get_setting<int>(store, keys::labels_recheck), 2);

  set_folder_description(store, "f-gone", "à payer");
  EXPECT_EQ(get_setting<int>(store, keys::labels_recheck), 2);

  // The words that mail was filed by stay the same, and asking the model again would only cost.
  set_folder_description(store, id, std::nullopt);
  set_folder_description(store, id, "à payer");
  set_folder_description(store, id, "à payer\n");
  EXPECT_EQ(get_setting<int>(store, keys::labels_recheck), 3);
}

TEST_F(LocalFolders, TheUsersOwnImportantOneIsAdoptedWithItsColour) {
  const std::string id = at("IMPORTANT");
  set_folder_style(store, id, true, "#00aaFF");
  ensure_important_folder(store);
  EXPECT_THAT(list_folders(store),
              ElementsAre(LocalFolder{
                  .id = id, .name = "IMPORTANT", .color = "#00aaFF", .position = -1, .important = true}));
}

}  // namespace
}  // namespace plivet::test
