#pragma once

#include "app/store/store.hpp"
#include "base/time.hpp"
#include "core/scheduled_item.hpp"

namespace plivet::store {

// Who asked for the mail to leave later: whether an agent may send is asked again when it leaves.
enum class Planner { user, agent };

struct ClaimedSend {
  std::string job;
  bool by_agent = false;
};
PLIVET_RECORD(ClaimedSend, job, by_agent)

// Earliest first, those being sent included.
std::vector<ScheduledItem> list_scheduled_sends(Store& store);
// False when it was gone already.
bool delete_scheduled_send(Store& store, int64_t id);

// The item's id, kind and error are not read.
void insert_scheduled_send(Store& store, const ScheduledItem& item, std::string_view job, Planner planner);
bool has_scheduled_send(Store& store, int64_t id);
// Deletes it, unless it is claimed: its mail may have left, even if the process that claimed it is gone,
// until the next start gives that claim up.
bool cancel_scheduled_send(Store& store, int64_t id);

// Earliest first.
std::vector<int64_t> due_sends(Store& store, Instant now);

// Both answer the job to exactly one of the senders that ask for it, until a failure is recorded. The claim
// bears the name of the program's run that makes it.
std::optional<std::string> claim_send(Store& store, int64_t id, Instant now, std::string_view run);
// Only if it is still due: another sender may have tried it since it was listed.
std::optional<ClaimedSend> claim_due_send(Store& store, int64_t id, Instant now, std::string_view run);

// Releases the claim. Answers the count of attempts.
int record_send_failure(Store& store, int64_t id, std::string_view error, Instant retry_at, bool give_up);
// Releases the claims of every run but `run`, and gives those sends up. Answers how many there were.
int give_up_claimed_sends(Store& store, std::string_view error, std::string_view run);
// Leaves the account's sends to the user alone: its address may come back on another server, to people
// the user no longer means to write to. One under way fails for good if it fails.
void give_up_account_sends(Store& store, std::string_view account_id);

}  // namespace plivet::store
