#include "app/mirror/folders.hpp"

#include "app/mirror/folder_copy.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"

namespace plivet::sync {

void drop_departed(Store& store, std::string_view account_id, std::string_view folder, const Uids& newest,
                   std::optional<uint32_t> exists, std::optional<int64_t> unlisted_from) {
  const bool whole_folder = exists && UidSet(newest.begin(), newest.end()).size() == *exists;
  // A server that announces mail and then lists none, or gives no count, has not said that any is gone.
  if (newest.empty() && !whole_folder) return;
  store::drop_vanished(store, account_id, folder, newest, whole_folder ? 0 : lowest(newest), unlisted_from);
}

void follow_numbering(Store& store, std::string_view account_id, std::string_view folder,
                      const NewestMails& newest) {
  // Without a UIDVALIDITY there is nothing to tell a renumbering by, then or later.
  if (newest.uid_validity == 0) return;
  const std::optional<FolderState> state = state_still_valid(store, account_id, folder, newest.uid_validity);
  const uint32_t last_uid =
      std::max(highest(mapped(newest.mails, &FetchedMail::uid)), state ? state->last_uid : 0);
  store::save_folder_state(store, account_id, folder, {newest.uid_validity, last_uid});
}

std::size_t sync_folder(const Services& services, ImapSession& session, std::string_view account_id,
                        std::string_view folder, uint32_t limit,
                        const std::function<bool(uint32_t uid)>& leave_out) {
  FolderCopy copy(services, session, account_id, folder);
  const std::vector<SeenState> window = copy.window(limit);
  const Uids on_server = uids_of(window);
  const std::vector<SeenState> seen_changes = store::seen_changes(services.store, account_id, folder, window);

  Uids missing = copy.missing(on_server);
  if (leave_out) std::erase_if(missing, leave_out);
  copy.download(missing, {.what = imap::Fetch::preview});

  store::update_seen(services.store, account_id, folder, seen_changes);
  drop_departed(services.store, account_id, folder, on_server, copy.count_on_server(),
                copy.unlisted_from(on_server));
  // The state of the inbox says how far its mail was downloaded whole, which previews do not advance.
  if (folder != inbox_folder) copy.save_state(std::max(highest(on_server), copy.last_uid()));
  return missing.size();
}

std::size_t sync_sent_folder(const Services& services, ImapSession& session, std::string_view account_id,
                             std::string_view folder, uint32_t limit) {
  FolderCopy copy(services, session, account_id, folder);
  const Uids on_server = uids_of(copy.window(limit));
  const Uids missing = copy.missing(on_server);
  copy.download(missing, {.as_seen = true});
  copy.save_state(highest(on_server));
  store::set_setting(services.store, store::keys::sent_folder(account_id), folder);
  return missing.size();
}

}  // namespace plivet::sync
