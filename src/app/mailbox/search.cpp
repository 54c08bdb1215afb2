#include "app/mailbox/search.hpp"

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

std::vector<FetchedMail> fetch_hits(const Services& services, AccountSession& opened, std::string_view folder,
                                    std::string_view query, uint32_t limit) {
  opened.session.examine(folder);
  Uids hits = imap::search_text(opened.session, query, autoconfig::is_gmail(opened.account.imap.host));
  std::ranges::reverse(hits);
  keep_first(hits, limit);
  return imap::fetch_mails(opened.session, hits, extent_to_store(services.store, opened.account.id, folder));
}

RemoteFolders folders_to_search(ImapSession& session) {
  RemoteFolders all = imap::list_folders_with_status(session, false);
  if (const RemoteFolder* all_mail = find_by(all, &RemoteFolder::role, FolderRole::all)) return {*all_mail};
  return filtered(std::move(all), [](const RemoteFolder& folder) {
    return folder.selectable && folder.role != FolderRole::junk && folder.role != FolderRole::trash;
  });
}

// One transaction, so that two searches of a folder cannot take each other's rows away.
std::vector<MailRow> store_and_list(Store& store, std::string_view account_id, std::string_view label,
                                    const std::vector<ParsedMail>& hits) {
  return store.transaction([&] {
    Uids uids = mapped(hits, &ParsedMail::uid);
    store::drop_vanished(store, account_id, label, uids, 0);
    store::upsert_messages(store, label, hits);
    std::vector<MailRow> rows = store::find_mail_rows(store, account_id, label, uids);
    std::ranges::sort(rows, std::greater(), &MailRow::uid);
    return rows;
  });
}

SearchResult keep_hits(const Services& services, std::string_view account_id, const std::string& folder,
                       const std::vector<FetchedMail>& fetched) {
  auto hits = sync::parse_fetched(fetched, account_id, services.clock.now(), parse::parse_listing_message);
  return {folder, store_and_list(services.store, account_id, search_label(folder), hits)};
}

}  // namespace

SearchResult search_server_messages(const Services& services, std::string_view account_id,
                                    const std::optional<std::string>& folder, std::string_view query,
                                    uint32_t limit) {
  bool gmail = autoconfig::is_gmail(store::require_account(services.store, account_id).imap.host);
  std::string path =
      gmail ? all_mail_folder(services, account_id) : folder.value_or(std::string(inbox_folder));
  AccountSession opened = open_account_session(services, account_id);
  return keep_hits(services, account_id, path, fetch_hits(services, opened, path, query, limit));
}

std::vector<SearchResult> search_whole_account(const Services& services, std::string_view account_id,
                                               std::string_view query, uint32_t limit) {
  AccountSession opened = open_account_session(services, account_id);
  return mapped(folders_to_search(opened.session), [&](const RemoteFolder& folder) {
    return keep_hits(services, account_id, folder.path,
                     fetch_hits(services, opened, folder.path, query, limit));
  });
}

}  // namespace plivet::mailbox
