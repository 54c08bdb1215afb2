#include "app/compose/sending.hpp"

#include "app/compose/recipients.hpp"
#include "app/compose/server_drafts.hpp"
#include "app/mailbox/session.hpp"
#include "app/mirror/folders.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/remote_folders.hpp"
#include "mail/imap/operations.hpp"
#include "mail/smtp/transport.hpp"

namespace plivet::compose {
namespace {

constexpr auto copy_time_limit = 20s;
// Beyond those twenty seconds, the copy has the time that the mail takes to go up a second time on a
// line of a megabit a second: some three minutes for one whose attachments reach their limit. A server
// that stops reading is given up on sooner.
constexpr std::size_t slowest_upload_bytes_per_second = 128 << 10;
constexpr uint32_t mails_read_back = 5;

// Some servers file what they send, a moment later.
bool server_files_a_copy(ImapSession& session, std::string_view sent_folder, const std::string& message_id) {
  auto is_there = [&] { return !imap::find_uid_by_message_id(session, sent_folder, {message_id}).empty(); };
  if (is_there()) return true;
  for (Duration pause : {1500ms, 3000ms}) {
    session.deadline().sleep(pause);
    if (is_there()) return true;
  }
  return false;
}

void file_copy(const Services& services, const std::string& account_id, std::string_view bytes,
               const std::string& message_id) {
  auto [account, session] = mailbox::open_account_session(services, account_id);
  std::optional<std::string> sent_folder = sync::find_sent_folder(session);
  if (!sent_folder) return;
  if (!server_files_a_copy(session, *sent_folder, message_id)) session.append(*sent_folder, "\\Seen", bytes);
  store::adjust_remote_folder_counts(services.store, account_id, *sent_folder, 1, 0);
  sync::sync_sent_folder(services, session, account.id, *sent_folder, mails_read_back);
}

void after_send(const Services& services, const std::string& account_id, const smtp::Message& message,
                const std::optional<ForwardOf>& draft) {
  copy_to_sent(services, account_id, message.storage_form, message.message_id);
  if (draft) {
    best_effort("[plivet] mail envoyé ; l'ancien brouillon reste dans les brouillons",
                [&] { discard_draft(services, account_id, draft->folder, draft->uid); });
  }
  emit_mail_filed(services, account_id);
}

// Only sends. Answers the message as it was built.
smtp::Message send_composed(const Services& services, OutgoingMail mail) {
  return send_prepared(services, prepare_outgoing(services, std::move(mail)));
}

}  // namespace

std::string compose_send(const Services& services, Compose mail) {
  const Outbox::Ticket ticket = services.state.outbox.enter();
  const std::string account_id = mail.account_id;
  const std::optional<ForwardOf> draft = mail.draft;
  OutgoingMail checked = check_compose(std::move(mail));
  require_subject(checked);
  std::string recipients = recipients_text(checked.to, checked.cc, checked.bcc);

  smtp::Message message = send_composed(services, std::move(checked));
  services.tasks.spawn([services, ticket, account_id, draft, message = std::move(message)] {
    after_send(services, account_id, message, draft);
  });
  return recipients;
}

void send_mail_with_copy(const Services& services, OutgoingMail mail) {
  const Outbox::Ticket ticket = services.state.outbox.enter();
  const std::string account_id = mail.account_id;
  smtp::Message message = send_composed(services, std::move(mail));
  copy_to_sent(services, account_id, message.storage_form, message.message_id);
}

smtp::Message send_prepared(const Services& services, const PreparedMail& prepared) {
  smtp::Message message = build_outgoing_message(prepared);
  smtp::send_message(prepared.account, auth::account_credentials(services, prepared.account), message,
                     services.lifetime);
  return message;
}

void copy_to_sent(const Services& services, const std::string& account_id, std::string_view bytes,
                  const std::string& message_id) {
  const Services bounded =
      services.within(copy_time_limit + std::chrono::seconds(bytes.size() / slowest_upload_bytes_per_second));
  try {
    file_copy(bounded, account_id, bytes, message_id);
  } catch (const std::exception& error) {
    if (bounded.lifetime.expired()) {
      log_line("[plivet] mail envoyé ; la copie dans « Envoyés » a pris trop de temps");
    } else {
      log_line("[plivet] mail envoyé, mais pas de copie dans « Envoyés » : {}", error.what());
    }
  }
}

void emit_mail_filed(const Services& services, const std::string& account_id) {
  services.emit("mail-filed", account_id);
}

}  // namespace plivet::compose
