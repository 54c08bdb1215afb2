#include "app/compose/outgoing.hpp"

#include "app/compose/attachments.hpp"
#include "app/compose/identity.hpp"
#include "app/compose/recipients.hpp"
#include "app/mailbox/session.hpp"
#include "app/reader/raw_message.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/imap/operations.hpp"
#include "mail/parse/message.hpp"
#include "mail/smtp/headers.hpp"

namespace plivet::compose {
namespace {

std::optional<EmailMessage> parse_fetched(const Services& services, std::string_view raw,
                                          const std::string& account_id, uint32_t uid) {
  return parse::parse_message(raw, account_id, std::to_string(uid), services.clock.now());
}

struct FetchedForward {
  std::string raw;
  std::optional<EmailMessage> email;  // none when it cannot be read
};

std::optional<FetchedForward> fetch_forwarded(const Services& services, ImapSession& session,
                                              const OutgoingMail& mail, const ForwardOf& place) {
  // With nothing stored to know the mail again by, its UID holds only under the numbering that the list it
  // was chosen from was read in: once the folder is renumbered, it may name another mail.
  const uint32_t uid_validity =
      mail.forwarded ? 0 : store::stored_uid_validity(services.store, mail.account_id, place.folder);
  std::optional<std::string> raw =
      imap::fetch_raw_message_uid(session, place.folder, place.uid, uid_validity);
  if (!raw) return std::nullopt;
  std::optional<EmailMessage> email = parse_fetched(services, *raw, mail.account_id, place.uid);
  if (mail.forwarded && !(email && is_same_mail(*email, *mail.forwarded))) return std::nullopt;
  return FetchedForward{std::move(*raw), std::move(email)};
}

// Where it was chosen, else wherever the store has seen it since. A forward written for later that waits
// aside since its folder was renumbered is found by its Message-ID alone.
std::optional<FetchedForward> find_forwarded(const Services& services, ImapSession& session,
                                             const OutgoingMail& mail) {
  const bool known_again = mail.forwarded && mail.forwarded->message_id;
  if (!(known_again && store::is_set_aside(mail.forward->folder))) {
    if (auto fetched = fetch_forwarded(services, session, mail, *mail.forward)) return fetched;
  }
  if (!known_again) return std::nullopt;
  for (const ForwardOf& place :
       store::find_message_id(services.store, mail.account_id, *mail.forwarded->message_id)) {
    if (place == *mail.forward) continue;
    if (auto fetched = fetch_forwarded(services, session, mail, place)) return fetched;
  }
  return std::nullopt;
}

// Gives the mail the forwarded one's attachments, and its subject if it has none. Answers the quoted block.
std::string absorb_forwarded(const Services& services, OutgoingMail& mail) {
  auto [account, session] = mailbox::open_account_session(services, mail.account_id);
  auto [raw, email] = value_or_fail(find_forwarded(services, session, mail),
                                    "mail à transférer introuvable : il a peut-être été déplacé");
  session.logout();
  EmailMessage forwarded = value_or_fail(std::move(email), "mail à transférer illisible");

  if (text::is_blank(mail.subject)) mail.subject = smtp::forward_subject(forwarded.subject);
  std::vector<Attachment> attachments = parse::list_files_to_pass_on(raw);
  append(attachments, std::move(mail.attachments));
  mail.attachments = std::move(attachments);
  return smtp::forward_block(forwarded, services.clock.zone());
}

void address_to(smtp::Headers& headers, const OutgoingMail& mail) {
  headers.to = mapped(mail.to, smtp::parse_mailbox);
  headers.cc = mapped(mail.cc, smtp::parse_mailbox);
  headers.bcc = mapped(mail.bcc, smtp::parse_mailbox);
}

}  // namespace

OutgoingMail check_compose(Compose mail) {
  OutgoingMail checked{
      .account_id = std::move(mail.account_id),
      .to = parse_recipients(mail.to),
      .cc = parse_recipients(mail.cc),
      .bcc = parse_recipients(mail.bcc),
      .subject = std::move(mail.subject),
      .body = std::move(mail.body),
      .forward = std::move(mail.forward),
      .draft = std::move(mail.draft),
      .signature = mail.signature,
      .urgent = mail.urgent,
      .answers = std::move(mail.answers),
  };
  if (checked.to.empty() && checked.cc.empty() && checked.bcc.empty())
    fail("Ajoute au moins un destinataire.");
  checked.attachments = load_attachment_files(mail.paths);
  append(checked.attachments, decode_file_ins(mail.files, total_bytes(checked.attachments)));
  return checked;
}

void require_subject(const OutgoingMail& mail) {
  if (text::is_blank(mail.subject) && !mail.forward) {
    fail("Ajoute un objet : sans lui, le mail risque de passer pour du spam.");
  }
}

void require_writable_recipients(const OutgoingMail& mail) {
  smtp::Headers headers;
  address_to(headers, mail);
}

void absorb_answered(const Services& services, OutgoingMail& mail) {
  std::optional<ForwardOf> answered = std::exchange(mail.answers, std::nullopt);
  if (!answered) return;
  if (auto row = store::find_stored_mail(services.store, mail.account_id, answered->folder, answered->uid,
                                         store::Unreadable::left_out)) {
    mail.reply_ids = smtp::reply_ids(row->email);
  }
}

void absorb_draft(const Services& services, OutgoingMail& mail) {
  std::optional<ForwardOf> draft = std::exchange(mail.draft, std::nullopt);
  if (!draft) return;
  const std::string raw = reader::fetch_raw_message(services, mail.account_id, draft->folder, draft->uid);

  append(mail.attachments, parse::list_attachments(raw));
  check_attachment_total(total_bytes(mail.attachments));
  if (auto parsed = parse_fetched(services, raw, mail.account_id, draft->uid);
      parsed && parsed->in_reply_to) {
    mail.reply_ids = smtp::ReplyIds{*parsed->in_reply_to, parsed->references};
  }
}

PreparedMail prepare_outgoing(const Services& services, OutgoingMail mail) {
  AccountConfig account = store::require_account(services.store, mail.account_id);
  std::optional<std::string> forward_block;
  if (mail.forward) forward_block = absorb_forwarded(services, mail);
  absorb_answered(services, mail);
  absorb_draft(services, mail);
  check_attachment_total(total_bytes(mail.attachments));

  smtp::Headers headers = new_headers(account, services.clock.now());
  address_to(headers, mail);
  headers.subject = text::trim(mail.subject);
  headers.urgent = mail.urgent;
  headers.reply_ids = mail.reply_ids;

  const bool is_reply = forward_block || mail.reply_ids;
  smtp::Body body{
      .text = std::move(mail.body),
      .signature = signature_for(services.store, account.id, is_reply, mail.signature),
      .forward_block = std::move(forward_block),
      .attachments = std::move(mail.attachments),
  };
  return {std::move(account), std::move(headers), std::move(body)};
}

smtp::Message build_outgoing_message(const PreparedMail& prepared) {
  return smtp::build_body(prepared.headers, prepared.body);
}

smtp::Headers new_headers(const AccountConfig& account, Instant now) {
  std::optional<std::string> name = text::non_blank(account.sender_name);
  // Filters take a name that looks like an address for a forgery.
  if (name && text::contains(*name, "@")) name.reset();
  smtp::Mailbox from = smtp::sender_mailbox(std::move(name), account.email);
  return {.from = from, .message_id = smtp::new_message_id(from.address, now), .date = now};
}

}  // namespace plivet::compose
