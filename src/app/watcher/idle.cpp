#include "app/watcher/idle.hpp"

#include <set>

#include "app/mailbox/session.hpp"
#include "app/store/accounts.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/settings.hpp"
#include "app/watcher/mail_check.hpp"
#include "core/email.hpp"
#include "mail/imap/operations.hpp"
#include "mail/net/mail_error.hpp"

namespace plivet::watcher {
namespace {

constexpr Duration supervision_period = 1min;
// Servers may log out a client that has been silent for half an hour.
constexpr Duration longest_idle = 20min;
// Mails often come several at a time.
constexpr Duration settling_time = 2s;
constexpr Duration shortest_pause = 30s;
constexpr Duration longest_pause = 10min;

bool is_check_on(Store& store) {
  return store::load_assistant_settings(store).auto_check_minutes != 0;
}

// Nothing once the account is gone or the check is off.
std::optional<AccountConfig> account_to_watch(const Services& services, std::string_view account_id) {
  if (services.lifetime.expired() || !is_check_on(services.store)) return std::nullopt;
  return best_effort([&] { return store::require_account(services.store, account_id); });
}

bool lacks_idle(const std::exception& error) {
  const auto* mail_error = dynamic_cast<const MailError*>(&error);
  return mail_error && mail_error->detail == imap::idle_unsupported;
}

// Mail that arrives while no session is open, between two cycles or during a pause, brings no EXISTS. The
// inbox's next UID tells of it, when it is past all that the watcher and the store have seen.
class ArrivalMark {
 public:
  bool came_unseen(Store& store, std::string_view account_id, const imap::OpenedFolder& inbox) {
    const auto earlier = std::exchange(seen_, inbox);
    // The first session has nothing to compare with, and the folder's checks see to what came before.
    if (!earlier || earlier->uid_validity != inbox.uid_validity) return false;
    const auto stored = store::folder_state(store, account_id, inbox_folder);
    const bool stored_is_current = stored && stored->uid_validity == inbox.uid_validity;
    const uint32_t next_unknown = std::max(earlier->uid_next, stored_is_current ? stored->last_uid + 1 : 0);
    return inbox.uid_next > next_unknown;
  }

 private:
  std::optional<imap::OpenedFolder> seen_;
};

void run_cycle(const Services& services, const AccountConfig& account, ArrivalMark& mark) {
  const Credentials credentials = auth::account_credentials(services, account);
  const imap::IdleEnd end = imap::wait_for_new_mail(
      imap::connect_with_timeout(account, credentials, services.lifetime), inbox_folder, longest_idle,
      [&](const imap::OpenedFolder& inbox) { return mark.came_unseen(services.store, account.id, inbox); });
  if (end == imap::IdleEnd::new_mail && services.lifetime.sleep(settling_time)) {
    check_account_mail(services, account.id);
  }
  // A server that hangs up on IDLE would otherwise be flooded with logins.
  if (end == imap::IdleEnd::hung_up) services.lifetime.sleep(shortest_pause);
}

}  // namespace

Ending idle_watch(const Services& services, std::string_view account_id) {
  Duration pause = shortest_pause;
  ArrivalMark mark;
  while (const auto account = account_to_watch(services, account_id)) {
    try {
      run_cycle(services, *account, mark);
      pause = shortest_pause;
    } catch (const std::exception& error) {
      if (services.lifetime.expired()) break;
      if (lacks_idle(error)) {
        log_line("[réception immédiate] {} : {}, relève toutes les N minutes", account->email, error.what());
        return Ending::for_good;
      }
      log_line("[réception immédiate] {} : {}", account->email, error.what());
      services.lifetime.sleep(pause);
      pause = std::min(2 * pause, longest_pause);
    }
  }
  return Ending::for_now;
}

void watch_accounts(const Services& services) {
  // An account whose server lacks IDLE stays in the set, so that it is not tried again.
  Guarded<std::set<std::string>> watched;
  TaskPool watchers;
  auto start_missing_watchers = [&] {
    for (const AccountConfig& account : store::list_accounts(services.store)) {
      if (!watched.lock()->insert(account.id).second) continue;
      watchers.spawn([&, id = account.id] {
        if (idle_watch(services, id) == Ending::for_now) watched.lock()->erase(id);
      });
    }
  };
  do {
    if (is_check_on(services.store)) best_effort(start_missing_watchers);
  } while (services.lifetime.sleep(supervision_period));
}

}  // namespace plivet::watcher
