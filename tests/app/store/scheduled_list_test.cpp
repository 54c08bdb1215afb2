#include "app/store/scheduled_sends.hpp"
#include "base/lists.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

TEST(ScheduledList, IsByTimeAndNeverHidesAnUnreadableSend) {
  TestApp app;
  app.store.run_script(R"(
      INSERT INTO scheduled_sends (account_id, send_at, job, recipients, subject, preview, folder, uid) VALUES
        ('a', '2026-03-12', '{"kind":"mail"}', 'x@y', 'later', '', NULL, NULL),
        ('a', '2026-03-11', '{"kind":"reply"}', 'x@y', 'sooner', '', 'INBOX', 4))");
  EXPECT_THAT(mapped(store::list_scheduled_sends(app.store), &ScheduledItem::kind),
              ElementsAre("reply", "mail"));

  EXPECT_TRUE(store::delete_scheduled_send(app.store, 1));
  EXPECT_FALSE(store::delete_scheduled_send(app.store, 1));

  app.store.execute("UPDATE scheduled_sends SET uid = -4");
  EXPECT_THAT(failure_of([&] { store::list_scheduled_sends(app.store); }), HasSubstr("out of range"));
}

}  // namespace
}  // namespace plivet::test
