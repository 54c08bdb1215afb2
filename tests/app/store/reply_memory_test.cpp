#include "app/store/reply_memory.hpp"

#include "support/test_app.hpp"

namespace plivet::test {
namespace {

TEST(ReplyMemory, TellsWhichDraftsTheUserCorrected) {
  TestApp app;
  store::remember_reply(app.store, {.sent = "Oui"});
  store::remember_reply(app.store, {.ai_draft = " Oui\n", .sent = "Oui"});
  store::remember_reply(app.store, {.category = Category::press, .ai_draft = "Non", .sent = "Oui"});

  auto items = store::list_reply_memory(app.store);
  EXPECT_THAT(mapped(items, &store::ReplyMemoryItem::from_ai), ElementsAre(true, true, false));
  EXPECT_THAT(mapped(items, &store::ReplyMemoryItem::corrected), ElementsAre(true, false, false));
  EXPECT_EQ(items.at(0).category, Category::press);

  store::forget_reply(app.store, items[1].id);
  EXPECT_THAT(mapped(store::list_reply_memory(app.store), &store::ReplyMemoryItem::id),
              ElementsAre(items[0].id, items[2].id));
}

}  // namespace
}  // namespace plivet::test
