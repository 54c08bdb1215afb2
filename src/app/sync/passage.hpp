#pragma once

#include "app/services/services.hpp"
#include "app/sync/report.hpp"

namespace plivet::sync {

struct Passage {
  std::string account_id;
  std::string provider_id;
  uint32_t limit = 50;  // how many of the newest mails are looked at
  bool force = false;   // sorts again what has a verdict, whatever the user chose
  bool ai = false;      // the model takes part, and sorted mail is filed on the server
  OnProgress on_progress = [](const SyncProgress&) {};
};

// Brings an account up to date and sorts its new mail, after any passage of that account that is under way.
// However it ends, what it stored stays and the next one goes on from there.
PassReport run_account_passage(const Services& services, const Passage& passage);

// Sorts the stored mail only, without contacting the mail server.
PassReport sort_stored_mail(const Services& services, const Passage& passage);

// Held for the whole of a passage, with a lock that keeps out the other processes that share the store.
std::mutex& account_lock(const Services& services, std::string_view account_id);
// In this process or another.
bool is_passage_running(const Services& services, std::string_view account_id);

// True unless the user keeps the model for planned passes.
bool ai_on_every_sync(Store& store);

// Turns progress into the page's `sync-progress` event.
OnProgress emit_sync_progress(const Services& services);
// Has the page reload the mailbox. A pass over every account sends it once done, however each passage ended,
// which tells the page that the passages it did not start are over: a passage that fails reports no end of
// its own. A check of one account sends it too, and the page cannot tell which sent it.
void emit_inbox_updated(const Services& services, std::size_t announced = 0);

}  // namespace plivet::sync
