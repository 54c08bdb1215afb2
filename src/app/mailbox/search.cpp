#include "app/mailbox/search.hpp"

#include <exception>

#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/mirror/fetch.hpp"
#include "app/mirror/folder_copy.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "app/store/settings.hpp"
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
  // Sent mail that the label does not keep yet, whole: the reader opened from the search, and a reply to it,
  // read the hit's own copy.
  std::vector<ParsedMail> whole;
  // Sent mail that a search of the folder before has kept whole, with the seen flag it has now.
  std::vector<SeenState> kept;
  uint32_t uid_validity = 0;
};

// On Gmail, where a folder is a label, those of the hits that bear the label of sent mail too.
Uids sent_on_gmail(AccountSession& opened, const Uids& hits) {
  if (hits.empty() || !autoconfig::is_gmail(opened.account.imap.host)) return {};
  return opened.session.uid_search(fmt::format(R"(UID {} X-GM-RAW "in:sent")", imap::uid_set(hits)));
}

// The hits that a search of the folder under the numbering it has now keeps whole under its label. A label
// without a numbering was stored by an earlier version, which kept the sent mail found as its preview. A hit
// kept as a preview may have become sent mail since: Gmail may have given it the label of sent mail, or the
// folder may have come to be known as the one of sent mail.
UidSet kept_under(Store& store, std::string_view account_id, std::string_view label, uint32_t uid_validity) {
  const std::optional<FolderState> numbered = store::folder_state(store, account_id, label);
  if (!numbered || !sync::same_numbering(numbered, uid_validity)) return {};
  return store::whole_hits(store, account_id, label);
}

std::vector<SeenState> fetch_seen(ImapSession& session, const Uids& uids) {
  return mapped(imap::fetch_mails(session, uids, imap::Fetch::flags), [](const FetchedMail& mail) {
    return SeenState{mail.uid, mail.seen};
  });
}

// The copies that the folder of sent mail stores whole of these mails, which it numbers apart: each is found
// by its Message-ID, and given the mail's UID.
std::vector<ParsedMail> stored_as_sent(Store& store, std::string_view account_id,
                                       std::string_view sent_folder, const std::vector<ParsedMail>& mails) {
  const std::vector<MailRow> stored =
      store::find_by_message_ids(store, account_id, sent_folder, sync::message_ids_of(mails));
  std::vector<ParsedMail> copies;
  for (const ParsedMail& mail : mails) {
    auto same = [&](const MailRow& row) { return is_same_mail(row.email, mail.email); };
    if (const MailRow* copy = find_first(stored, same)) {
      copies.push_back({mail.uid, mail.seen, copy->email});
      copies.back().email.id = mail.email.id;
    }
  }
  return copies;
}

// Sent mail found on Gmail: what its folder of sent mail stores already is taken from there, and the rest is
// fetched whole.
std::vector<ParsedMail> whole_sent_mail(const Services& services, ImapSession& session,
                                        std::string_view account_id, const Uids& uids) {
  const std::optional<std::string> sent_folder =
      uids.empty() ? std::nullopt
                   : store::get_text_setting(services.store, store::keys::sent_folder(account_id));
  if (!sent_folder) return fetch_whole(services, session, account_id, uids);
  const std::vector<ParsedMail> headers = sync::parse_fetched(
      imap::fetch_mails(session, uids, imap::Fetch::headers), account_id, services.clock.now());
  std::vector<ParsedMail> whole = stored_as_sent(services.store, account_id, *sent_folder, headers);
  const Uids unstored = filtered(mapped(headers, &ParsedMail::uid),
                                 [&](uint32_t uid) { return !find_by(whole, &ParsedMail::uid, uid); });
  append(whole, fetch_whole(services, session, account_id, unstored));
  return whole;
}

// In the folder that has just been examined.
Hits fetch_hits(const Services& services, AccountSession& opened, std::string_view folder,
                const imap::OpenedFolder& examined, std::string_view query, uint32_t limit) {
  Store& store = services.store;
  const std::string_view account_id = opened.account.id;
  Uids uids = imap::search_text(opened.session, query, autoconfig::is_gmail(opened.account.imap.host));
  std::ranges::reverse(uids);
  keep_first(uids, limit);

  // The user's own sent mail is kept whole, and fetched whole once.
  const bool of_sent_mail = holds_sent_mail(store, account_id, folder);
  const Uids sent = of_sent_mail ? uids : sent_on_gmail(opened, uids);
  const UidSet kept_whole = kept_under(store, account_id, search_label(folder), examined.uid_validity);
  const Uids kept = filtered(sent, [&](uint32_t uid) { return kept_whole.contains(uid); });
  const Uids unkept = filtered(sent, [&](uint32_t uid) { return !kept_whole.contains(uid); });

  Hits hits{.extent = extent_to_store(store, account_id, folder), .uid_validity = examined.uid_validity};
  hits.kept = fetch_seen(opened.session, kept);
  hits.whole = of_sent_mail ? fetch_unstored_sent_mail(services, opened.session, account_id, folder,
                                                       examined.uid_validity, unkept)
                            : whole_sent_mail(services, opened.session, account_id, unkept);
  const Uids previews = filtered(uids, [&](uint32_t uid) {
    return !contains(kept, uid) && !find_by(hits.whole, &ParsedMail::uid, uid);
  });
  hits.mails = sync::parse_fetched(imap::fetch_mails(opened.session, previews, hits.extent), account_id,
                                   services.clock.now(), parse::parse_listing_message);
  return hits;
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
            append(uids, mapped(hits.kept, &SeenState::uid));
            store::drop_vanished(store, account_id, label, uids, 0);
            store_fetched(store, account_id, folder, label, hits.extent, hits.uid_validity, hits.mails);
            store::upsert_messages(store, label, hits.whole);
            store::update_seen(store, account_id, label, hits.kept);
            // What the label keeps of sent mail is whole from now on, and holds for this numbering only.
            Uids whole = mapped(hits.whole, &ParsedMail::uid);
            append(whole, mapped(hits.kept, &SeenState::uid));
            store::save_whole_hits(store, account_id, label, whole);
            store::save_folder_state(store, account_id, label, {.uid_validity = hits.uid_validity});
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
