#include "app/reader/raw_message.hpp"

#include "app/mailbox/session.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/settings.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::reader {
namespace {

std::string server_path(Store& store, std::string_view account_id, std::string_view folder) {
  if (folder != ":sent") return std::string(folder);
  return value_or_fail(store::get_text_setting(store, store::keys::sent_folder(account_id)),
                       "le dossier des mails envoyés n'est pas encore connu : relève d'abord ce compte");
}

}  // namespace

std::string fetch_raw_message(const Services& services, std::string_view account_id, std::string_view folder,
                              uint32_t uid) {
  // The UID was learnt under the numbering that the last synchronisation of the folder saw.
  const uint32_t uid_validity = store::stored_uid_validity(services.store, account_id, folder);
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  return value_or_fail(imap::fetch_raw_message_uid(opened.session, folder, uid, uid_validity),
                       "ce mail n'est plus sur le serveur : il a peut-être été déplacé ailleurs");
}

MessageCache::Raw load_raw_message(const Services& services, std::string_view account_id,
                                   std::string_view folder, uint32_t uid) {
  const std::string path = server_path(services.store, account_id, folder);
  const FolderState state = store::folder_state(services.store, account_id, path).value_or(FolderState{});
  const MessageCache::Key key{std::string(account_id), path, uid, state.uid_validity};
  if (MessageCache::Raw cached = services.state.messages.find(key)) return cached;
  auto raw = std::make_shared<const std::string>(fetch_raw_message(services, account_id, path, uid));
  services.state.messages.insert(key, raw);
  return raw;
}

}  // namespace plivet::reader
