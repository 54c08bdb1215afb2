#include "app/scheduled/scheduling.hpp"

#include "app/scheduled/send_time.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "app/store/reply_drafts.hpp"
#include "app/store/scheduled_sends.hpp"
#include "base/text.hpp"
#include "mail/smtp/headers.hpp"

namespace plivet::scheduled {
namespace {

constexpr std::size_t preview_chars = 140;

std::string preview_of(std::string_view body) {
  return std::string(text::first_chars(text::collapse_spaces(body), preview_chars));
}

// How the job shows in the list.
ScheduledItem describe(Store&, const MailJob& job) {
  return {
      .account_id = job.account_id,
      .recipients = compose::recipients_text(job.to, job.cc, job.bcc),
      .subject = job.subject,
      .preview = preview_of(job.body),
  };
}

ScheduledItem describe(Store& store, const ReplyJob& job) {
  const EmailMessage answered = store::load_stored_mail(store, job.account_id, job.folder, job.uid).email;
  return {
      .account_id = job.account_id,
      .recipients = compose::recipients_text({smtp::reply_recipient(answered)}, job.cc, job.bcc),
      .subject = smtp::reply_subject(answered.subject),
      .preview = preview_of(job.body),
      .folder = job.folder,
      .uid = job.uid,
  };
}

const std::string& account_of(const Job& job) {
  return std::visit([](const auto& alternative) -> const std::string& { return alternative.account_id; },
                    job);
}

Instant require_send_time(const Services& services, const compose::OptionalText& send_at) {
  return value_or_fail(parse_send_time(send_at, std::nullopt, services.clock), "heure d'envoi manquante");
}

}  // namespace

std::string schedule_job(const Services& services, Instant send_at, const Job& job, store::Planner planner) {
  Store& store = services.store;
  // The account may have been removed since the mail was written, and what it had scheduled given up: a send
  // stored after that would leave on its own once an account of that address is added again.
  const ScheduledItem item = store.transaction([&] {
    store::require_account_exists(store, account_of(job));
    ScheduledItem described =
        std::visit([&](const auto& alternative) { return describe(store, alternative); }, job);
    described.send_at = to_rfc3339_z(send_at);
    store::insert_scheduled_send(store, described, json::write(job), planner);
    return described;
  });
  return fmt::format(
      "Programmé pour {} : « {} » à {}. Plivet l'enverra à cette heure-là s'il est ouvert (sinon dès sa "
      "réouverture).",
      french_datetime(services.clock.zone().to_local(send_at)), item.subject, item.recipients);
}

std::string schedule_mail(const Services& services, Compose mail, const compose::OptionalText& send_at) {
  const Instant time = require_send_time(services, send_at);
  compose::OutgoingMail checked = compose::check_compose(std::move(mail));
  compose::require_subject(checked);
  std::string confirmation =
      schedule_job(services, time, to_job(services, std::move(checked)), store::Planner::user);
  emit_changed(services);
  return confirmation;
}

std::string schedule_reply(const Services& services, const std::string& account_id, uint32_t uid,
                           const std::string& body, const compose::OptionalText& ai_draft,
                           const compose::OptionalText& instruction, std::optional<bool> reply_all,
                           const std::optional<std::vector<FileIn>>& files,
                           const compose::OptionalText& folder, std::optional<bool> signature,
                           const compose::OptionalText& send_at, const compose::OptionalTexts& cc,
                           const compose::OptionalTexts& bcc, const compose::MessageId& message_id) {
  compose::require_reply_body(body);
  const Instant time = require_send_time(services, send_at);
  const uint32_t current = compose::composer_mail_uid(services.store, account_id, folder, uid, message_id,
                                                      compose::reply_not_sent);
  const compose::Reply reply =
      compose::check_reply(services.store, account_id, folder, current,
                           {body, ai_draft, instruction, signature}, {reply_all, files, cc, bcc});
  std::string confirmation = schedule_job(services, time, to_job(services, reply), store::Planner::user);
  if (reply.folder == inbox_folder)
    best_effort([&] { reply_drafts::remove(services.store, account_id, current); });
  emit_changed(services);
  return confirmation;
}

void cancel_scheduled(const Services& services, int64_t id) {
  if (!store::cancel_scheduled_send(services.store, id)) {
    fail("cet envoi est déjà parti, ou en train de partir");
  }
  emit_changed(services);
}

void emit_changed(const Services& services) {
  services.emit("scheduled-changed");
}

}  // namespace plivet::scheduled
