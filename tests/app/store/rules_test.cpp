#include "app/store/decisions.hpp"
#include "app/store/presets.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

using namespace plivet::store;

struct StoredRules : testing::Test, TestApp {};

TEST_F(StoredRules, KeepTheirPlaceWhenEditedAndUnreadableOnesAreLeftOut) {
  Preset first = save_preset(store, {.id = " ", .name = "first"});
  store.execute(R"(INSERT INTO presets (id, data) VALUES ('broken', '{"id":"broken","name":"no switch"}'))");
  const Preset second = save_preset(store, {.name = "second"});
  EXPECT_THAT(first.id, testing::MatchesRegex("p[0-9a-f]+"));

  first.enabled = false;
  save_preset(store, first);
  EXPECT_EQ(failure_of([&] { save_preset(store, {.name = " "}); }), "donne un nom à la règle");
  EXPECT_THAT(list_presets(store), ElementsAre(first, second));

  delete_preset(store, first.id);
  EXPECT_THAT(list_presets(store), ElementsAre(second));
}

TEST_F(StoredRules, ASenderHasOneRuleWhichAnEmptyChoiceRemoves) {
  set_sender_rule(store, " ZOÉ@x.fr ", {.bucket = Bucket::spam});
  store.execute(
      "INSERT INTO sender_rules (sender, bucket, category) VALUES ('b@x', 'Answer', 'press'), (NULL, 'spam', "
      "NULL)");
  set_sender_rule(store, "zoé@X.fr", {.category = Category::personal});
  const SenderRule half_readable{.sender = "b@x", .category = Category::press};
  EXPECT_THAT(list_sender_rules(store),
              ElementsAre(SenderRule{.sender = "zoé@x.fr", .category = Category::personal}, half_readable));

  set_sender_rule(store, "zoé@x.fr", {});
  EXPECT_THAT(list_sender_rules(store), ElementsAre(half_readable));
  EXPECT_EQ(failure_of([&] { set_sender_rule(store, " ", {}); }), "adresse d'expéditeur vide");
}

}  // namespace
}  // namespace plivet::test
