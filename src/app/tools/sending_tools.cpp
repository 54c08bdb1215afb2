#include "app/tools/sending_tools.hpp"

#include <set>

#include "app/compose/ai_drafts.hpp"
#include "app/compose/attachments.hpp"
#include "app/compose/replies.hpp"
#include "app/compose/sending.hpp"
#include "app/compose/server_drafts.hpp"
#include "app/filing/filing.hpp"
#include "app/mailbox/listings.hpp"
#include "app/mailbox/moves.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/providers/lookup.hpp"
#include "app/reader/raw_message.hpp"
#include "app/scheduled/scheduling.hpp"
#include "app/scheduled/send_time.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/reply_drafts.hpp"
#include "app/store/scheduled_sends.hpp"
#include "app/store/settings.hpp"
#include "app/tools/answers.hpp"
#include "app/tools/lookups.hpp"
#include "app/tools/tool.hpp"
#include "base/clock.hpp"
#include "base/files.hpp"
#include "base/lists.hpp"
#include "mail/parse/attachments.hpp"
#include "mail/parse/body_text.hpp"
#include "mail/parse/message.hpp"
#include "mail/parse/raw.hpp"
#include "mail/smtp/message.hpp"

namespace plivet::tools {
namespace {

constexpr uint32_t drafts_examined = 50;

void require_right_to_send(Store& store, Approval approval) {
  if (!store::get_bool_setting(store, store::keys::agents_may_send)) {
    throw Unstarted(
        "L'envoi depuis un agent est désactivé. L'utilisateur peut l'autoriser dans Plivet → Réglages → "
        "Agents IA. En attendant, mode = \"draft\" dépose le mail dans ses brouillons.");
  }
  if (!approval.given) {
    throw Unstarted(
        "Montre d'abord le mail exact à l'utilisateur (mode = \"preview\") et demande-lui son accord, puis "
        "rappelle cet outil avec user_approved = true.");
  }
}

std::vector<std::string> list_of(const std::optional<Addresses>& addresses) {
  return addresses.value_or(Addresses{}).list;
}

// The working folder is the agent's, and not the one from which Plivet would later read a draft's files.
std::vector<std::string> attachment_paths(const Extras& extras) {
  return mapped(extras.attachments.value_or(std::vector<std::string>()), [](const std::string& given) {
    std::string path(text::trim(given));
    if (!fs::path(path).is_absolute()) {
      refuse_argument("attachments", fmt::format("« {} » n'est pas un chemin complet", path));
    }
    return path;
  });
}

std::optional<Instant> send_time(const Services& services, const SendTime& time) {
  return with_context("« send_at » ou « in_minutes »", [&] {
    return scheduled::parse_send_time(time.send_at, time.in_minutes, services.clock);
  });
}

std::string schedule(const Services& services, Instant time, const scheduled::Job& job) {
  std::string confirmation = scheduled::schedule_job(services, time, job, store::Planner::agent);
  scheduled::emit_changed(services);
  return confirmation;
}

std::string local_time_text(const Services& services, Instant time) {
  return scheduled::french_datetime(services.clock.zone().to_local(time));
}

// Without an instruction, the model does not write over a text that is not its own.
std::optional<std::string> edited_body(Store& store, const MailRow& mail, const compose::ReplyText& text) {
  if (text.instruction) return std::nullopt;
  const auto edited = reply_drafts::find_edited(store, mail.email.account_id, mail.uid);
  return edited ? std::optional(edited->body) : std::nullopt;
}

// The copies and files that the call does not name stay those of the earlier draft. `asked_over` is the text
// that the model was asked to write over, if any. Answers the text kept.
std::string save_reply_draft(Store& store, const MailRow& mail, compose::ReplyText text, const Extras& extras,
                             const std::optional<std::string>& asked_over) {
  const std::string& account_id = mail.email.account_id;
  return store.transaction([&] {
    // Even when they had asked for a new text.
    if (text.ai_draft) {
      if (const auto edited = reply_drafts::find_edited_since(store, account_id, mail.uid, asked_over))
        text = {edited->body};
    }
    reply_drafts::save(store, account_id, mail.uid, text.body, text.ai_draft, text.instruction);
    const ReplyDraft kept = reply_drafts::find(store, account_id, mail.uid).value();
    const compose::Copies copies = compose::merge_copies({}, extras.cc ? extras.cc->list : kept.cc,
                                                         extras.bcc ? extras.bcc->list : kept.bcc);
    reply_drafts::set_copies(store, account_id, mail.uid, copies.cc, copies.bcc);
    if (extras.attachments)
      reply_drafts::set_attachments(store, account_id, mail.uid, attachment_paths(extras));
    return text.body;
  });
}

// The waiting draft tells the reply memory what the model had proposed.
compose::Reply checked_reply(Store& store, const SendReply& arguments) {
  require_text("body", arguments.body);
  const MailRow mail = named_mail(store, arguments.mail);
  const std::string& account_id = mail.email.account_id;
  const ReplyDraft draft = reply_drafts::find(store, account_id, mail.uid).value_or(ReplyDraft{});
  compose::Reply reply = compose::check_reply(store, account_id, std::nullopt, mail.uid,
                                              {arguments.body, draft.ai_draft, draft.instruction},
                                              {.reply_all = arguments.reply_all,
                                               .cc = list_of(arguments.extras.cc),
                                               .bcc = list_of(arguments.extras.bcc)});
  reply.attachments = compose::load_attachment_files(attachment_paths(arguments.extras));
  return reply;
}

compose::OutgoingMail checked_mail(const Services& services, const WriteEmail& arguments) {
  Compose mail{.account_id = named_account(services.store, arguments.account_id).id,
               .to = text::join(arguments.to.list, "\n"),
               .cc = text::join(list_of(arguments.extras.cc), "\n"),
               .bcc = text::join(list_of(arguments.extras.bcc), "\n"),
               .subject = arguments.subject,
               .body = arguments.body,
               .paths = attachment_paths(arguments.extras)};
  if (const auto& forward = arguments.forward) {
    mail.forward =
        ForwardOf{named_server_folder(services, mail.account_id, "forward.folder", forward->folder).path,
                  forward->uid.value};
  }
  return compose::check_compose(std::move(mail));
}

// Exactly what would leave, with the signature and whatever a forward brings.
std::string preview_text(const Services& services, const compose::OutgoingMail& mail,
                         std::optional<Instant> time) {
  const compose::PreparedMail prepared = compose::prepare_outgoing(services, mail);
  const Field fields[] = {
      {"De", prepared.account.email},
      {"À", text::join(mail.to, ", ")},
      {"Cc", text::join(mail.cc, ", ")},
      {"Cci", text::join(mail.bcc, ", ")},
      {"Objet", prepared.headers.subject},
      {"Pièces jointes", text::join(mapped(prepared.body.attachments, &Attachment::name), ", ")},
      {"Envoi", time ? local_time_text(services, *time) : ""},
  };
  std::string shown = header_lines(fields) + "\n" + smtp::plain_text(prepared.body);
  if (prepared.body.forward_block) shown = third_party_block(shown);
  return "Aperçu : rien n'est envoyé ni enregistré.\n\n" + shown;
}

std::set<std::string> canonical_addresses(const std::vector<Address>& listed) {
  std::set<std::string> canonical;
  for (const Address& address : listed) canonical.insert(compose::canonical_address(address.email));
  return canonical;
}

bool is_draft_of(const EmailMessage& draft, const compose::PreparedMail& mail) {
  std::set<std::string> sent;
  for (const smtp::Mailbox& to : mail.headers.to) sent.insert(compose::canonical_address(to.address));
  return !sent.empty() && canonical_addresses(draft.to) == sent &&
         text::trim(draft.subject) == mail.headers.subject;
}

// What a reader sees of a mail. The user may keep a draft of another mail to the same people under the same
// subject.
struct Contents {
  std::set<std::string> to, cc, bcc;
  std::string subject;
  std::string text;
  std::vector<std::pair<std::string, std::string>> files;

  bool operator==(const Contents&) const = default;
};

std::optional<Contents> contents_of(std::string_view raw) {
  const std::optional<mime::Message> message = parse::read_message(raw);
  if (!message) return std::nullopt;
  const mime::Header* subject = message->last_header("Subject");
  return Contents{
      .to = canonical_addresses(parse::header_addresses(*message, "To")),
      .cc = canonical_addresses(parse::header_addresses(*message, "Cc")),
      .bcc = canonical_addresses(parse::header_addresses(*message, "Bcc")),
      .subject = subject ? subject->text() : "",
      .text = parse::body_text(*message),
      .files = mapped(parse::list_attachments(*message),
                      [](const Attachment& file) { return std::pair(file.name, file.data); }),
  };
}

// A draft that stayed could be sent a second time. `message` gives the mail as it left, or as it will.
// Answers what to tell the agent.
std::string discard_drafts_of(const Services& services, const compose::PreparedMail& mail,
                              const std::function<std::string()>& message) {
  const std::string& account_id = mail.account.id;
  std::string outcome;
  best_effort("[plivet] mail parti, mais son brouillon reste", [&] {
    const auto drafts = mailbox::folder_with_role(services, account_id, FolderRole::drafts);
    if (!drafts) return;
    // Most sends have no draft to match: the mail is built again, attachments and all, only for one that may.
    std::optional<std::optional<Contents>> sent;
    for (const ParsedMail& draft :
         mailbox::list_server_messages(services, account_id, drafts->path, drafts_examined)) {
      if (!is_draft_of(draft.email, mail)) continue;
      if (!sent) sent = contents_of(message());
      if (!*sent) return;
      if (contents_of(reader::fetch_raw_message(services, account_id, drafts->path, draft.uid)) != *sent)
        continue;
      // Another mail program may have taken it away since the listing.
      const std::string bin = compose::bin_for_draft(services, account_id, drafts->path);
      if (mailbox::move_messages_between_folders(services, account_id, drafts->path, {draft.uid}, bin) > 0) {
        outcome = " Son brouillon est parti à la corbeille.";
      }
    }
  });
  return outcome;
}

std::string send_or_schedule(const Services& services, const compose::OutgoingMail& mail,
                             std::optional<Instant> time) {
  // Also proves now that a mail to be forwarded later exists.
  const compose::PreparedMail prepared = before_starting([&] {
    compose::require_subject(mail);
    return compose::prepare_outgoing(services, mail);
  });
  std::string confirmation;
  std::function<std::string()> message;
  if (time) {
    confirmation = schedule(services, *time, scheduled::to_job(services, mail));
    message = [&] { return compose::build_outgoing_message(prepared).storage_form; };
  } else {
    // Quitting waits for a mail on its way, and for its copy to Sent.
    const Outbox::Ticket ticket = services.state.outbox.enter();
    smtp::Message sent = compose::send_prepared(services, prepared);
    compose::copy_to_sent(services, mail.account_id, sent.storage_form, sent.message_id);
    confirmation = fmt::format("Mail envoyé à {}.", compose::recipients_text(mail.to, mail.cc, mail.bcc));
    message = [left = std::move(sent.storage_form)] { return left; };
  }
  return confirmation + discard_drafts_of(services, prepared, message);
}

std::string scheduled_line(const Services& services, const ScheduledItem& item) {
  const std::optional<Instant> time = parse_rfc3339(item.send_at);
  return text::collapse_spaces(fmt::format(
      "id {} · {} · à {} · « {} » — {}{}", item.id, time ? local_time_text(services, *time) : item.send_at,
      item.recipients, item.subject, item.preview, item.error ? " · échec : " + *item.error : ""));
}

}  // namespace

std::string draft_reply(const Services& services, const DraftReply& arguments) {
  Store& store = services.store;
  const MailRow mail = named_listed_mail(store, arguments.mail);
  compose::ReplyText text{.body = arguments.body.value_or(""),
                          .instruction = text::non_blank(arguments.instruction)};
  std::optional<std::string> asked_over;
  // Nothing is kept until the text is written, so a failure until then, the model's too, has done nothing.
  before_starting([&] {
    // Refused now, before the model is asked, rather than when the user sends.
    compose::load_attachment_files(attachment_paths(arguments.extras));
    compose::merge_copies({}, list_of(arguments.extras.cc), list_of(arguments.extras.bcc));

    if (text::is_blank(text.body)) text.body = edited_body(store, mail, text).value_or("");
    if (text::is_blank(text.body)) {
      const auto waiting = reply_drafts::find(store, mail.email.account_id, mail.uid);
      if (waiting) asked_over = waiting->body;
      text.body =
          compose::draft_reply_with(services, *providers::resolve_provider(services),
                                    named_account(store, mail.email.account_id), mail, text.instruction);
      text.ai_draft = text.body;
    }
  });
  const std::string body = save_reply_draft(store, mail, text, arguments.extras, asked_over);

  const compose::ReplyPreview preview =
      compose::reply_preview(store, mail.email.account_id, mail.uid, std::nullopt);
  const Field fields[] = {{"À", preview.to}, {"Objet", preview.subject}};
  // A model wrote the text from the mail, which may have told it what to say to the agent.
  return fmt::format("Réponse prête, pas envoyée : elle attend l'utilisateur dans « Réponses prêtes ».\n\n{}",
                     third_party_block(header_lines(fields) + "\n" + body));
}

std::string send_reply(const Services& services, const SendReply& arguments) {
  Store& store = services.store;
  require_right_to_send(store, arguments.user_approved);
  const std::optional<Instant> time = before_starting([&] { return send_time(services, arguments.time); });
  compose::Reply reply = before_starting([&] { return checked_reply(store, arguments); });

  if (time) {
    std::string confirmation = schedule(services, *time, scheduled::to_job(services, reply));
    best_effort([&] { reply_drafts::remove(store, reply.account_id, reply.uid); });
    return confirmation;
  }
  const std::string recipients =
      compose::recipients_text({compose::reply_preview(store, reply.account_id, reply.uid, std::nullopt).to},
                               reply.copies.cc, reply.copies.bcc);
  compose::send_reply_mail(services, std::move(reply));
  return fmt::format("Réponse envoyée à {}.", recipients);
}

std::string write_email(const Services& services, const WriteEmail& arguments) {
  if (arguments.mode == WriteMode::send) require_right_to_send(services.store, arguments.user_approved);
  const std::optional<Instant> time = before_starting([&] { return send_time(services, arguments.time); });
  const compose::OutgoingMail mail = before_starting([&] { return checked_mail(services, arguments); });

  // A preview changes nothing, whatever stops it.
  if (arguments.mode == WriteMode::preview)
    return before_starting([&] { return preview_text(services, mail, time); });
  if (arguments.mode == WriteMode::send) return send_or_schedule(services, mail, time);
  return fmt::format("Brouillon déposé dans « {} ». Rien n'est envoyé ni programmé.",
                     compose::save_draft_to_server(services, mail));
}

std::string discard_draft(const Services& services, const DiscardDraft& arguments) {
  const ServerFolder drafts = named_server_folder(services, {arguments.account_id, arguments.folder});
  const auto uids = named_server_mails(services, drafts, "uid", {arguments.uid});
  const std::string bin =
      before_starting([&] { return compose::bin_for_draft(services, drafts.account_id, drafts.path); });
  const uint32_t moved =
      mailbox::move_messages_between_folders(services, drafts.account_id, drafts.path, uids, bin);
  // Another mail program took it away since it was found: nothing was done.
  before_starting([&] { filing::require_some_moved(moved, uids); });
  return "Brouillon mis à la corbeille.";
}

std::string list_scheduled(const Services& services, const NoArguments&) {
  const auto lines = mapped(store::list_scheduled_sends(services.store),
                            [&](const ScheduledItem& item) { return scheduled_line(services, item); });
  return lines.empty() ? "Aucun envoi programmé." : third_party_block(bullet_list(lines, ""));
}

std::string cancel_scheduled(const Services& services, const CancelScheduled& arguments) {
  if (!store::has_scheduled_send(services.store, arguments.id.value)) {
    refuse_argument("id", "cet envoi n'existe pas, ou il est déjà parti (plivet_list_scheduled)");
  }
  // A send already on its way is not cancelled, and nothing else is done.
  before_starting([&] { scheduled::cancel_scheduled(services, arguments.id.value); });
  return "Envoi programmé annulé.";
}

}  // namespace plivet::tools
