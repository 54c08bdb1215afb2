#include "app/filing/hints.hpp"

#include <set>

#include "app/filing/keys.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/store/accounts.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::filing {
namespace {

constexpr auto learning_period = std::chrono::days(7);
constexpr uint32_t headers_per_folder = 100;
// An undo is offered only just after its filing.
constexpr std::size_t undoable_filings = 20;

// The latest filing that placed this sender in this folder, and the one that placed them after it.
struct Placings {
  std::vector<RecentFiling>::iterator in_folder;
  std::vector<RecentFiling>::iterator next;
};

// Whether the filing moved one of these mails, as far as it knows which it moved.
bool moved_one_of(const RecentFiling& filing, const std::set<std::string>& message_ids) {
  return !filing.message_ids || std::ranges::any_of(*filing.message_ids, [&](const std::string& id) {
    return message_ids.contains(id);
  });
}

std::optional<Placings> placings(std::vector<RecentFiling>& filings, std::string_view key,
                                 std::string_view folder, const std::set<std::string>& message_ids) {
  auto next = filings.end();
  for (auto filing = filings.end(); filing != filings.begin();) {
    --filing;
    if (!filing->replaced.contains(key)) continue;
    if (filing->folder == folder && moved_one_of(*filing, message_ids)) return Placings{filing, next};
    next = filing;
  }
  return std::nullopt;
}

// Takes back the latest filing that moved one of these mails of this sender to this folder. When a later
// filing stands, the hint stays with it, and will go back past the one taken back if that one is undone too.
void take_back(Hints& hints, const std::string& key, std::string_view folder,
               const std::set<std::string>& message_ids) {
  std::optional<Placings> found = placings(hints.recent_filings, key, folder, message_ids);
  if (!found) return;
  std::optional<std::string>& former = found->in_folder->replaced.find(key)->second;
  if (found->next != hints.recent_filings.end()) {
    found->next->replaced.find(key)->second = std::move(former);
  } else if (auto hint = hints.by_sender.find(key); hint != hints.by_sender.end() && hint->second == folder) {
    if (former) {
      hint->second = std::move(*former);
    } else {
      hints.by_sender.erase(hint);
    }
  }
  found->in_folder->replaced.erase(key);
  if (found->in_folder->replaced.empty()) hints.recent_filings.erase(found->in_folder);
}

// What the user's folders tell, and which folders the server has.
struct Learnt {
  FolderBySender by_sender;
  std::set<std::string, std::less<>> folders;
};

Learnt learn_from_server(const Services& services, std::string_view account_id) {
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  const RemoteFolders listed = imap::list_folders_with_status(opened.session, false);
  SenderTally tally;
  scan_own_folders(services, opened, listed, headers_per_folder,
                   [&](const EmailMessage& mail, const std::string& folder) { tally.add(mail, folder); });

  Learnt learnt{tally.evident_folders(), {}};
  learnt.by_sender.erase(text::ascii_lower(opened.account.email));
  for (const RemoteFolder& folder : listed) learnt.folders.insert(folder.path);
  return learnt;
}

}  // namespace

Hints load_hints(Store& store, std::string_view account_id) {
  return store::get_setting<Hints>(store, store::keys::folder_hints(account_id)).value_or(Hints{});
}

void remember_filing(Store& store, std::string_view account_id, const std::vector<FiledMail>& mails,
                     const std::string& folder) {
  store::update_setting<Hints>(store, store::keys::folder_hints(account_id), [&](Hints& hints) {
    RecentFiling filing{folder, {}, std::vector<std::string>()};
    for (const FiledMail& mail : mails) {
      if (mail.message_id) append_unique(*filing.message_ids, *mail.message_id);
      std::string key = sender_key(mail.sender);
      if (filing.replaced.contains(key)) continue;
      auto hint = hints.by_sender.find(key);
      filing.replaced.emplace(key,
                              hint == hints.by_sender.end() ? std::nullopt : std::optional(hint->second));
      hints.by_sender.insert_or_assign(std::move(key), folder);
    }
    if (filing.replaced.empty()) return;
    hints.recent_filings.push_back(std::move(filing));
    if (hints.recent_filings.size() > undoable_filings)
      hints.recent_filings.erase(hints.recent_filings.begin());
  });
}

void forget_filing(Store& store, std::string_view account_id, const std::vector<FiledMail>& mails,
                   std::string_view folder) {
  std::map<std::string, std::set<std::string>> message_ids_by_key;
  for (const FiledMail& mail : mails) {
    std::set<std::string>& ids = message_ids_by_key[sender_key(mail.sender)];
    if (mail.message_id) ids.insert(*mail.message_id);
  }
  const std::string setting = store::keys::folder_hints(account_id);
  // Most undos take back no filing, and write nothing.
  store.transaction([&] {
    std::optional<Hints> hints = store::read_setting<Hints>(store, setting);
    if (!hints || hints->recent_filings.empty()) return;
    for (const auto& [key, ids] : message_ids_by_key) take_back(*hints, key, folder, ids);
    store::set_setting(store, setting, *hints);
  });
}

bool learn_filing(const Services& services, std::string_view account_id) {
  std::optional<Instant> learned_at = load_hints(services.store, account_id).learned_at;
  if (learned_at && services.clock.now() - *learned_at < learning_period) return false;

  // A hint is of no use until its folder is in the cache.
  if (store::load_remote_folders(services.store, account_id).empty()) {
    mailbox::fetch_server_folders(services, account_id);
  }
  const Learnt learnt = learn_from_server(services, account_id);
  store::update_setting<Hints>(services.store, store::keys::folder_hints(account_id), [&](Hints& hints) {
    // An account removed during the scan keeps no trace of it, nor a week without learning if added again.
    store::require_account_exists(services.store, account_id);
    // The user's own choice wins, unless its folder is gone from the server: it can no longer be proposed,
    // and would keep the sender from the folder where their mail now lies.
    for (const auto& [sender, folder] : learnt.by_sender) {
      auto stored = hints.by_sender.find(sender);
      if (stored == hints.by_sender.end()) {
        hints.by_sender.emplace(sender, folder);
      } else if (!learnt.folders.contains(stored->second)) {
        stored->second = folder;
      }
    }
    hints.learned_at = services.clock.now();
  });
  return true;
}

}  // namespace plivet::filing
