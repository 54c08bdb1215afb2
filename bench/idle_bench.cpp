#include <ctime>

#include "app/startup/application.hpp"
#include "app/store/accounts.hpp"
#include "harness.hpp"
#include "support/mail_server.hpp"

namespace plivet::bench {
namespace {

// Long enough for every loop to wake. The figure errs on the high side: it also holds the sign-ins and a
// first fetch of each inbox.
constexpr auto watch_time = 70s;

double processor_seconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

void measure() {
  test::MailApp app;
  SystemClock clock;
  Application application({clock, app.http, app.platform, app.maker}, Application::Role::owner);
  for (const char* id : {"first", "second", "third"}) {
    AccountConfig account = app.server.account();
    account.id = id;
    store::save_account(application.services().store, test::store_account(app, account));
  }
  for (int count = 0; count < 50; ++count) app.server.deliver({}, "INBOX", "\\Seen");

  const double before = processor_seconds();
  application.start_background_work();
  application.services().lifetime.sleep(watch_time);
  const double share = (processor_seconds() - before) / static_cast<double>(watch_time.count());
  if (app.window.events("inbox-updated").empty()) fail("the accounts were never checked");
  report("idle with three accounts: at most 0.5 % of a core", 100 * share, 0.5, "%", 1);
}

}  // namespace plivet::bench
