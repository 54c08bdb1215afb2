#include "app/mailbox/search.hpp"

#include <exception>

#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/mirror/fetch.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"
#include "mail/imap/search.hpp"
#include "mail/providers/hosts.hpp"

namespace plivet::mailbox {
namespace {

std::string all_mail_folder(const Services& services, std::string_view account_id) {
  auto folder = folder_with_role(services, account_id, FolderRole::all);
  return folder ? folder->path : std::string(inbox_folder);
}

// The newest hits, parsed, with how much of them was fetched and the numbering the folder had.
struct Hits {
  std::vector<ParsedMail> mails;
  imap::Fetch extent;
  // Sent mail that its folder does not store: the reader opened from the search shows the hit's own copy,
  // and nothing else would fetch it again.
  std::vector<ParsedMail> whole;
  uint32_t uid_validity = 0;
};

// In the folder that has just been examined.
Hits fetch_hits(const Services& services, AccountSession& opened, std::string_view folder,
                const imap::OpenedFolder& examined, std::string_view query, uint32_t limit) {
  const std::string_view account_id = opened.account.id;
  Uids uids = imap::search_text(opened.session, query, autoconfig::is_gmail(opened.account.imap.host));
  std::ranges::reverse(uids);
  keep_first(uids, limit);
  std::vector<ParsedMail> whole =
      fetch_unstored_sent_mail(services, opened.session, account_id, folder, examined.uid_validity, uids);
  const Uids previews = filtered(uids, [&](uint32_t uid) { return !find_by(whole, &ParsedMail::uid, uid); });
  const imap::Fetch extent = extent_to_store(services.store, account_id, folder);
  return {sync::parse_fetched(imap::fetch_mails(opened.session, previews, extent), account_id,
                              services.clock.now(), parse::parse_listing_message),
          extent, std::move(whole), examined.uid_validity};
}

// Some servers still list a removed folder that has folders below it, but will not open it. It holds nothing
// to search. The first refusal is kept, for an account where no folder would open.
std::optional<imap::OpenedFolder> examine_if_allowed(ImapSession& session, std::string_view folder,
                                                     std::exception_ptr& refusal) {
  try {
    return session.examine(folder);
  } catch (const MailError&) {
    if (!session.connected()) throw;
    if (!refusal) refusal = std::current_exception();
    return std::nullopt;
  }
}

RemoteFolders folders_to_search(ImapSession& session) {
  RemoteFolders all = imap::list_folders_with_status(session, false);
  if (const RemoteFolder* all_mail = find_by(all, &RemoteFolder::role, FolderRole::all)) return {*all_mail};
  return filtered(std::move(all),
                  [](const RemoteFolder& folder) { return folder.selectable && !is_bin(folder.role); });
}

// One transaction, so that two searches of a folder cannot take each other's rows away.
SearchResult keep_hits(Store& store, std::string_view account_id, const std::string& folder,
                       const Hits& hits) {
  const std::string label = search_label(folder);
  return {folder, store.transaction([&] {
            Uids uids = mapped(hits.mails, &ParsedMail::uid);
            append(uids, mapped(hits.whole, &ParsedMail::uid));
            store::drop_vanished(store, account_id, label, uids, 0);
            store_fetched(store, account_id, folder, label, hits.extent, hits.uid_validity, hits.mails);
            store::upsert_messages(store, label, hits.whole);
            std::vector<MailRow> rows =
                store::find_mail_rows(store, account_id, label, uids, store::Unreadable::left_out);
            std::ranges::sort(rows, std::greater(), &MailRow::uid);
            return rows;
          })};
}

}  // namespace

SearchResult search_server_messages(const Services& services, std::string_view account_id,
                                    const std::optional<std::string>& folder, std::string_view query,
                                    uint32_t limit) {
  bool gmail = autoconfig::is_gmail(store::require_account(services.store, account_id).imap.host);
  std::string path =
      gmail ? all_mail_folder(services, account_id) : folder.value_or(std::string(inbox_folder));
  AccountSession opened = open_account_session(services, account_id);
  const imap::OpenedFolder examined = opened.session.examine(path);
  return keep_hits(services.store, account_id, path,
                   fetch_hits(services, opened, path, examined, query, limit));
}

std::vector<SearchResult> search_whole_account(const Services& services, std::string_view account_id,
                                               std::string_view query, uint32_t limit) {
  AccountSession opened = open_account_session(services, account_id);
  std::vector<SearchResult> results;
  std::exception_ptr refusal;
  for (const RemoteFolder& folder : folders_to_search(opened.session)) {
    const std::optional<imap::OpenedFolder> examined =
        examine_if_allowed(opened.session, folder.path, refusal);
    if (!examined) continue;
    results.push_back(keep_hits(services.store, account_id, folder.path,
                                fetch_hits(services, opened, folder.path, *examined, query, limit)));
  }
  // Nothing was searched, which is not the same as nothing found.
  if (results.empty() && refusal) std::rethrow_exception(refusal);
  return results;
}

}  // namespace plivet::mailbox
