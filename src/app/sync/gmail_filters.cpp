#include "app/sync/gmail_filters.hpp"

#include "app/store/remote_folders.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::sync {
namespace {

constexpr std::string_view skipped_inbox = "-in:inbox -in:sent -in:drafts -in:chats -in:spam -in:trash";
constexpr int first_look_back_days = 7;

// The UID validity of All Mail, and the highest of its UIDs that was looked at.
using Mark = std::pair<uint32_t, uint32_t>;

std::optional<std::string> all_mail_in(const RemoteFolders& folders) {
  const RemoteFolder* all = find_by(folders, &RemoteFolder::role, FolderRole::all);
  return all ? std::optional(all->path) : std::nullopt;
}

Uids filtered_recently(ImapSession& session) {
  return session.uid_search(
      fmt::format(R"(X-GM-RAW "{} newer_than:{}d")", skipped_inbox, first_look_back_days));
}

Uids filtered_after(ImapSession& session, uint32_t last_uid) {
  // A range that ends in "*" always holds the newest mail, even one below its start.
  return filtered(session.uid_search(fmt::format(R"(UID {}:* X-GM-RAW "{}")", last_uid + 1, skipped_inbox)),
                  [&](uint32_t uid) { return uid > last_uid; });
}

Mark restore_since(ImapSession& session, std::string_view all_mail, const std::optional<Mark>& mark) {
  const imap::Selection selection(session, all_mail);
  const uint32_t newest = std::max(selection.opened.uid_next, 1U) - 1;
  const bool resumes = mark && mark->first == selection.opened.uid_validity;
  if (resumes && mark->second >= newest) return *mark;

  const Uids filtered = resumes ? filtered_after(session, mark->second) : filtered_recently(session);
  imap::store_mark(session, filtered, imap::Mark::gmail_inbox_label, true);
  // The search also saw the mail that came once the folder was open: looked at again, such a mail that the
  // user has archived since would go back to the inbox.
  return {selection.opened.uid_validity,
          filtered.empty() ? newest : std::max(newest, std::ranges::max(filtered))};
}

}  // namespace

void restore_filtered_mail(Store& store, ImapSession& session, std::string_view account_id) {
  std::optional<std::string> all_mail = all_mail_in(store::load_remote_folders(store, account_id));
  if (!all_mail) all_mail = all_mail_in(imap::list_folders_with_status(session, false));
  if (!all_mail) return;

  const std::string key = store::keys::gmail_unskip(account_id);
  store::set_setting(store, key, restore_since(session, *all_mail, store::get_setting<Mark>(store, key)));
}

bool gmail_filters_respected(Store& store) {
  return store::get_bool_setting(store, store::keys::respect_gmail_filters);
}

void set_gmail_filters_respected(Store& store, bool respected) {
  store::set_setting(store, store::keys::respect_gmail_filters, respected);
}

}  // namespace plivet::sync
