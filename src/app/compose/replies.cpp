#include "app/compose/replies.hpp"

#include "app/compose/attachments.hpp"
#include "app/compose/identity.hpp"
#include "app/compose/sending.hpp"
#include "app/compose/server_drafts.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/reply_drafts.hpp"
#include "app/store/reply_memory.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/smtp/headers.hpp"

namespace plivet::compose {
namespace {

void address_to(smtp::Headers& headers, const EmailMessage& answered, const Copies& copies) {
  std::string recipient = smtp::reply_recipient(answered);
  headers.to = {
      smtp::sender_mailbox(recipient == answered.from.email ? answered.from.name : std::nullopt, recipient)};
  headers.cc = mapped(copies.cc, smtp::parse_mailbox);
  headers.bcc = mapped(copies.bcc, smtp::parse_mailbox);
}

smtp::Headers reply_headers(const AccountConfig& account, const EmailMessage& answered, const Copies& copies,
                            Instant now) {
  smtp::Headers headers = new_headers(account, now);
  address_to(headers, answered, copies);
  headers.subject = smtp::reply_subject(answered.subject);
  headers.reply_ids = smtp::reply_ids(answered);
  return headers;
}

// Where the store keeps the answered mail: under the reply's UID, else wherever its Message-ID is found since
// it was filed, binned or its folder renumbered. Between a renumbering and the mail's return under its new
// UID, what was known of it waits under the reply's UID aside, and the mark waits there with it.
std::vector<ForwardOf> copies_of(Store& store, const Reply& reply, const MailRow& answered,
                                 bool under_its_uid) {
  if (under_its_uid) return {{reply.folder, reply.uid}};
  std::vector<ForwardOf> copies;
  if (store::is_set_aside(reply.folder)) copies.push_back({reply.folder, reply.uid});
  if (!answered.email.message_id) return copies;
  append(copies, filtered(store::find_message_id(store, reply.account_id, *answered.email.message_id),
                          [&](const ForwardOf& place) {
                            std::optional<MailRow> copy =
                                store::find_stored_mail(store, reply.account_id, place.folder, place.uid);
                            return copy && is_same_mail(copy->email, answered.email);
                          }));
  return copies;
}

// Held from before the mail is answered until it is marked so, with its draft gone: until then it still waits
// for an answer, and the Telegram assistant's « envoie » of its draft, or an agent's own process, sending it
// while the window does would answer it twice. The hold is a claim in the database, so that every process
// sees it.
using Leaving = std::shared_ptr<void>;

// A claim outlives a process that ended while its reply left, lest the reply leave again; after that long it
// is void. The longest send it must cover is a reply with the most attachments to a server that takes each
// stretch of it just within the SMTP time limit: under two hours.
constexpr Duration reply_claim_life = std::chrono::hours(3);

Leaving leave_for(const Services& services, const Reply& reply) {
  Store& store = services.store;
  const std::string claim = hex_encode(random_bytes(16));
  const Instant now = services.clock.now();
  if (!store::claim_reply(store, reply.account_id, reply.folder, reply.uid, claim, now,
                          now + reply_claim_life))
    fail("une réponse à ce mail est déjà en train de partir");
  return {nullptr,
          [&store, account_id = reply.account_id, folder = reply.folder, uid = reply.uid, claim](void*) {
            store.follow_up("[plivet] la réponse ne libère pas son mail",
                            [&] { store::release_reply(store, account_id, folder, uid, claim); });
          }};
}

// What is kept under the UID belongs to another mail, or to none, once the answered one is no longer there.
// Each copy marked answered loses its reply draft, which only a copy in the inbox, or set aside from it, has.
// The reply has left: another process's write is waited out, lest the mail still wait for an answer and its
// draft be sent a second time.
void record_sent_reply(const Services& services, const Reply& reply, const MailRow& answered,
                       bool under_its_uid, const smtp::Message& message, Leaving leaving) {
  Store& store = services.store;
  std::vector<ForwardOf> copies;
  store.follow_up("[plivet] réponse envoyée, mais le mail n'est pas marqué comme répondu", [&] {
    // The account may have been removed while the mail left.
    store::require_account_exists(store, reply.account_id);
    copies = copies_of(store, reply, answered, under_its_uid);
    for (const ForwardOf& copy : copies) store::mark_replied(store, reply.account_id, copy.folder, copy.uid);
  });
  store.follow_up("[plivet] réponse envoyée, mais son brouillon reste", [&] {
    for (const ForwardOf& copy : copies)
      reply_drafts::remove_at(store, reply.account_id, copy.folder, copy.uid);
  });
  // Answered, the mail may be answered again: a reply sent after this one is the user's own.
  leaving.reset();
  best_effort("[plivet] réponse envoyée, mais sa copie gardée dans les brouillons reste", [&] {
    discard_kept_reply(services, reply.account_id, {reply.folder, reply.uid});
  });
  copy_to_sent(services, reply.account_id, message.storage_form, message.message_id);
  store.follow_up("[plivet] réponse envoyée mais non mémorisée", [&] {
    store::remember_reply(store, {
                                     .account_id = reply.account_id,
                                     .sender = text::lower(answered.email.from.email),
                                     .category = answered.category(),
                                     .subject = answered.email.subject,
                                     .instruction = text::non_blank(reply.text.instruction),
                                     .ai_draft = reply.text.ai_draft,
                                     .sent = reply.text.body,
                                 });
  });
}

}  // namespace

void send_reply_mail(const Services& services, Reply reply, const ReplyCheck& check) {
  const Outbox::Ticket ticket = services.state.outbox.enter();
  require_reply_body(reply.text.body);
  Leaving leaving = leave_for(services, reply);
  if (check) check(reply);
  const AccountConfig account = store::require_account(services.store, reply.account_id);
  std::optional<MailRow> stored =
      store::find_stored_mail(services.store, account.id, reply.folder, reply.uid);
  // Since a reply was written for later, its mail may have been moved, or its UID given to another mail by a
  // server that numbered the folder afresh: it is then answered as it was.
  if (stored && reply.answered && !is_same_mail(stored->email, *reply.answered)) stored.reset();
  if (!stored && !reply.answered) fail("mail introuvable");
  const MailRow answered = stored ? *stored : MailRow{.uid = reply.uid, .email = *reply.answered};
  const PreparedMail prepared{
      .account = account,
      .headers = reply_headers(account, answered.email, reply.copies, services.clock.now()),
      .body = {.text = reply.text.body,
               .signature =
                   signature_for(services.store, account.id, /*is_reply=*/true, reply.text.signature),
               .attachments = std::move(reply.attachments)},
  };
  record_sent_reply(services, reply, answered, stored.has_value(), send_prepared(services, prepared),
                    std::move(leaving));
}

void send_reply(const Services& services, const std::string& account_id, uint32_t uid,
                const std::string& body, const OptionalText& ai_draft, const OptionalText& instruction,
                std::optional<bool> reply_all, const std::optional<std::vector<FileIn>>& files,
                const OptionalText& folder, std::optional<bool> signature, const OptionalTexts& cc,
                const OptionalTexts& bcc, const MessageId& message_id) {
  const uint32_t current =
      composer_mail_uid(services.store, account_id, folder, uid, message_id, reply_not_sent);
  send_reply_mail(services,
                  check_reply(services.store, account_id, folder, current,
                              {body, ai_draft, instruction, signature}, {reply_all, files, cc, bcc}));
}

Reply check_reply(Store& store, const std::string& account_id, const OptionalText& folder, uint32_t uid,
                  ReplyText text, const ReplyExtras& extras) {
  Reply reply{.account_id = account_id, .uid = uid, .text = std::move(text)};
  if (folder) reply.folder = *folder;
  if (extras.files) reply.attachments = decode_file_ins(*extras.files);

  const std::vector<std::string> nobody;
  auto others =
      extras.reply_all.value_or(false) ? reply_preview(store, account_id, uid, folder).others : nobody;
  reply.copies = merge_copies(std::move(others), extras.cc.value_or(nobody), extras.bcc.value_or(nobody));
  return reply;
}

void require_writable_recipients(const EmailMessage& answered, const Copies& copies) {
  smtp::Headers headers;
  address_to(headers, answered, copies);
}

void require_reply_body(std::string_view body) {
  if (text::is_blank(body)) fail("la réponse est vide");
}

ReplyPreview reply_preview(Store& store, const std::string& account_id, uint32_t uid,
                           const OptionalText& folder) {
  const EmailMessage mail = store::load_stored_mail(store, account_id, folder, uid).email;
  return {smtp::reply_recipient(mail), smtp::reply_subject(mail.subject), reply_all_cc(store, mail)};
}

void mark_handled(Store& store, const std::string& account_id, uint32_t uid, bool handled) {
  if (handled) {
    // A view left open on a removed account would otherwise mark the mail that the address, added again,
    // keeps under that UID.
    store.transaction([&] {
      store::require_account_exists(store, account_id);
      store::mark_replied(store, account_id, inbox_folder, uid);
    });
  } else {
    store::unmark_replied(store, account_id, uid);
  }
}

}  // namespace plivet::compose
