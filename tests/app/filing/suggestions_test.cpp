#include "app/filing/suggestions.hpp"

#include "app/filing/hints.hpp"
#include "app/filing/keys.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/triage.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

TEST(FilingKeys, FoldNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Reçus", "recu"}, {"_NEWSLETTERS", "newsletter"}, {"Factures 2023", "factures2023"},
      {"Año", "año"},    {"An\u0303o", "año"},           {"Sss", ""},
  };
  for (auto [name, key] : cases) EXPECT_EQ(filing::fold_name(name), key);
}

TEST(FilingKeys, DisplayPathsTrimEachNameAndKeepWhatIsInside) {
  const RemoteFolders all = {{.path = "P", .name = "\u00a0Perso "},
                             {.path = "P", .name = "Second"},
                             {.path = "P/A", .name = "Notes  /  2024\u3000", .parent = "P"},
                             {.path = "Q/B", .name = "B", .parent = "Q"}};
  EXPECT_EQ(filing::folder_display_path(all[2], all), "Perso / Notes  /  2024");
  EXPECT_EQ(filing::folder_display_path(all[3], all), "B");
}

TEST(FilingSuggestions, ComeFromTheSenderThenTheCategory) {
  TestApp app;
  store_account(app, {.id = alice, .email = alice});
  store::save_remote_folders(app.store, alice,
                             {{.path = "Pub", .name = "Pub", .role = FolderRole::junk},
                              {.path = "P", .name = "Perso"},
                              {.path = "P/N", .name = "Newsletters", .parent = "P"},
                              {.path = "Newsletter", .name = "Newsletter"},
                              {.path = "Promos", .name = "Promos"}});
  filing::remember_filing(app.store, alice, {{"a@known.example"}}, "P/N");
  filing::remember_filing(app.store, alice, {{"a@stale.example"}}, "Removed");
  filing::remember_filing(app.store, alice, {{"a@binned.example"}}, "Pub");

  const std::pair<const char*, Category> mails[] = {{"b@known.example", Category::invoice},
                                                    {"a@stale.example", Category::newsletter},
                                                    {"a@new.example", Category::invoice},
                                                    {"a@new.example", Category::personal},
                                                    {"a@binned.example", Category::newsletter}};
  uint32_t uid = 0;
  for (auto [sender, category] : mails) {
    store_mail(app.store, inbox_folder, ++uid, false, {.account_id = alice, .from = {.email = sender}});
    store::save_triage(app.store, alice, uid, {.category = category}, std::nullopt, {});
  }

  // One whose stored copy does not read gets none, and costs the others nothing.
  store_mail(app.store, inbox_folder, 6, false, {.account_id = alice, .from = {.email = "b@known.example"}});
  app.store.execute("UPDATE messages SET email = '{' WHERE uid = 6");

  EXPECT_EQ(json::write(filing::suggest_filing(app.store, alice, {3, 1, 99, 6, 4, 2, 5})),
            R"([{"uid":3,"path":null,"name":"_FACTURES","reason":"category"},)"
            R"({"uid":1,"path":"P/N","name":"Perso / Newsletters","reason":"sender"},)"
            R"({"uid":2,"path":"Promos","name":"Promos","reason":"category"},)"
            R"({"uid":5,"path":"Promos","name":"Promos","reason":"category"}])");
}

}  // namespace
}  // namespace plivet::test
