#include "app/compose/composer_mail.hpp"

#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"

namespace plivet::compose {

uint32_t composer_mail_uid(Store& store, const std::string& account_id,
                           const std::optional<std::string>& folder, uint32_t uid,
                           const MessageId& message_id, std::string_view outcome) {
  if (!message_id || folder.value_or(std::string(inbox_folder)) != inbox_folder) return uid;
  const std::optional<MailRow> stored =
      store::find_stored_mail(store, account_id, inbox_folder, uid, store::Unreadable::left_out);
  if (stored && stored->email.message_id == message_id) return uid;
  const std::vector<MailRow> found =
      store::find_by_message_ids(store, account_id, inbox_folder, {*message_id});
  if (!found.empty()) return found.front().uid;
  if (stored || store::awaits_renumbered_mail(store, account_id, inbox_folder, uid)) {
    fail("le serveur a renuméroté la boîte de réception depuis que cette réponse est ouverte : {}", outcome);
  }
  // The mail has left the inbox, whose UIDs are never given again under one numbering: what is kept of it
  // there waits for an undo of the move.
  return uid;
}

}  // namespace plivet::compose
