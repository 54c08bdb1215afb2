#include "app/mailbox/marks.hpp"

#include "app/mailbox/session.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/marks.hpp"
#include "core/email.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::mailbox {
namespace {

constexpr Duration wait_after_passing_fault = 2s;

void mark_on_server(const Services& services, std::string_view account_id, std::string_view folder,
                    const Uids& uids, imap::Mark mark, bool set) {
  // The UIDs were learnt under the numbering that the last synchronisation of the folder saw.
  const uint32_t uid_validity = store::stored_uid_validity(services.store, account_id, folder);
  auto attempt = [&] {
    AccountSession opened = open_account_session(services, account_id);
    imap::mark_in_folder(opened.session, folder, uids, mark, set, uid_validity);
  };
  try {
    attempt();
  } catch (const MailError& error) {
    if (error.kind != MailError::Kind::transient || !services.lifetime.sleep(wait_after_passing_fault)) throw;
    attempt();
  }
}

}  // namespace

void mark_seen(const Services& services, std::string_view account_id,
               const std::optional<std::string>& folder, uint32_t uid, bool seen) {
  mark_seen_many(services, account_id, folder, {uid}, seen);
}

void mark_seen_many(const Services& services, std::string_view account_id,
                    const std::optional<std::string>& folder, const Uids& uids, bool seen) {
  std::string path = folder.value_or(std::string(inbox_folder));
  services.store.transaction([&] {
    for (uint32_t uid : uids) store::set_message_seen(services.store, account_id, path, uid, seen);
  });
  mark_on_server(services, account_id, path, uids, imap::Mark::seen, seen);
}

void mark_flagged(const Services& services, std::string_view account_id,
                  const std::optional<std::string>& folder, uint32_t uid, bool flagged) {
  std::string path = folder.value_or(std::string(inbox_folder));
  store::set_message_flagged(services.store, account_id, path, uid, flagged);
  mark_on_server(services, account_id, path, {uid}, imap::Mark::flagged, flagged);
}

}  // namespace plivet::mailbox
