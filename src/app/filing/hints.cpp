#include "app/filing/hints.hpp"

#include "app/filing/keys.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/settings.hpp"
#include "base/text.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::filing {
namespace {

constexpr auto learning_period = std::chrono::days(7);
constexpr uint32_t headers_per_folder = 100;

FolderBySender learn_from_server(const Services& services, std::string_view account_id) {
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  SenderTally tally;
  scan_own_folders(services, opened, imap::list_folders_with_status(opened.session, false),
                   headers_per_folder,
                   [&](const EmailMessage& mail, const std::string& folder) { tally.add(mail, folder); });

  FolderBySender learnt = tally.evident_folders();
  learnt.erase(text::ascii_lower(opened.account.email));
  return learnt;
}

}  // namespace

Hints load_hints(Store& store, std::string_view account_id) {
  return store::get_setting<Hints>(store, store::keys::folder_hints(account_id)).value_or(Hints{});
}

void remember_filing(Store& store, std::string_view account_id, const std::vector<std::string>& senders,
                     const std::string& folder) {
  store::update_setting<Hints>(store, store::keys::folder_hints(account_id), [&](Hints& hints) {
    for (const std::string& sender : senders) hints.by_sender[sender_key(sender)] = folder;
  });
}

bool learn_filing(const Services& services, std::string_view account_id) {
  std::optional<Instant> learned_at = load_hints(services.store, account_id).learned_at;
  if (learned_at && services.clock.now() - *learned_at < learning_period) return false;

  // A hint is of no use until its folder is in the cache.
  if (store::load_remote_folders(services.store, account_id).empty()) {
    mailbox::fetch_server_folders(services, account_id);
  }
  FolderBySender learnt = learn_from_server(services, account_id);
  store::update_setting<Hints>(services.store, store::keys::folder_hints(account_id), [&](Hints& hints) {
    hints.by_sender.merge(learnt);
    hints.learned_at = services.clock.now();
  });
  return true;
}

}  // namespace plivet::filing
