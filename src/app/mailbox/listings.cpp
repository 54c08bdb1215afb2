#include "app/mailbox/listings.hpp"

#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/mirror/folder_copy.hpp"
#include "app/mirror/folders.hpp"
#include "app/store/accounts.hpp"
#include "app/store/links.hpp"
#include "app/store/listing.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::mailbox {
namespace {

constexpr uint32_t sent_mails_at_first = 100;

void discover_sent_mail(const Services& services, std::string_view account_id) {
  AccountConfig account = store::require_account(services.store, account_id);
  ImapSession session =
      imap::connect_with_timeout(account, auth::account_credentials(services, account), services.lifetime);
  if (auto path = sync::find_sent_folder(session)) {
    sync::sync_sent_folder(services, session, account_id, *path, sent_mails_at_first);
  }
}

sync::NewestMails fetch_newest(const Services& services, std::string_view account_id, std::string_view folder,
                               uint32_t count, imap::Fetch what) {
  AccountSession opened = open_account_session(services, account_id);
  return sync::fetch_headers(opened.session, folder, count, what);
}

}  // namespace

json::Raw list_messages(Store& store, std::string_view account_id, uint32_t limit) {
  json::Writer rows;
  rows.begin_array();
  store::write_mail_rows(rows, store, account_id, inbox_folder, limit);
  for (const LinkedFolder& linked : links::linked_folders(store, account_id)) {
    store::write_mail_rows(rows, store, account_id, linked.path, limit, [&](MailRow& row) {
      row.folder_id = linked.folder_id;
      row.folder_by = FolderBy::folder;
      row.forced_bucket = Bucket::filed;
      row.forced_by = ForcedBy::folder;
    });
  }
  rows.end_array();
  return {rows.take()};
}

std::vector<MailRow> list_sent(const Services& services, std::string_view account_id, uint32_t limit) {
  auto sent_folder = [&] {
    return store::get_text_setting(services.store, store::keys::sent_folder(account_id));
  };
  if (!sent_folder()) discover_sent_mail(services, account_id);
  auto path = sent_folder();
  return path ? store::list_mail_rows(services.store, account_id, *path, limit) : std::vector<MailRow>();
}

std::vector<ParsedMail> list_server_messages(const Services& services, std::string_view account_id,
                                             std::string_view folder, uint32_t count) {
  sync::NewestMails newest = fetch_newest(services, account_id, folder, count, imap::Fetch::headers);
  auto unseen_here = static_cast<uint32_t>(std::ranges::count(newest.mails, false, &FetchedMail::seen));
  if (const std::optional<uint32_t> exists = newest.exists) {
    store::update_remote_folder(services.store, account_id, folder, [&](RemoteFolder& cached) {
      bool saw_them_all = *exists <= count;
      cached.total = *exists;
      cached.unseen = std::min(*exists, saw_them_all ? unseen_here : cached.unseen.value_or(0));
    });
  }
  return sync::parse_fetched(newest.mails, account_id, services.clock.now());
}

std::vector<MailRow> open_server_folder(const Services& services, std::string_view account_id,
                                        std::string_view path, uint32_t limit) {
  Store& store = services.store;
  const imap::Fetch extent = extent_to_store(store, account_id, path);
  AccountSession opened = open_account_session(services, account_id);
  const sync::NewestMails newest = sync::fetch_headers(opened.session, path, limit, extent);
  // A preview stored of a sent mail would stay its copy for good.
  const std::vector<ParsedMail> whole =
      fetch_unstored_sent_mail(services, opened.session, account_id, path, newest.uid_validity,
                               mapped(newest.mails, &FetchedMail::uid));
  opened.session.logout();
  auto parsed =
      sync::parse_fetched(newest.mails, account_id, services.clock.now(), parse::parse_listing_message);
  // The inbox is left to the sorting passage.
  const bool inbox = path == inbox_folder;
  store.transaction([&] {
    if (!inbox) sync::follow_numbering(store, account_id, path, newest);
    // First, so that the previews find them stored and bring only their flags.
    store::upsert_messages(store, path, whole);
    store_fetched(store, account_id, path, path, extent, newest.uid_validity, parsed);
    if (limit > 0 && !inbox) {
      sync::drop_departed(store, account_id, path, mapped(newest.mails, &FetchedMail::uid), newest.exists);
    }
  });
  return store::list_mail_rows(store, account_id, path, limit);
}

}  // namespace plivet::mailbox
