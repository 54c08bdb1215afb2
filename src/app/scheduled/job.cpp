#include "app/scheduled/job.hpp"

#include "app/compose/sending.hpp"
#include "app/store/listing.hpp"
#include "base/encoding.hpp"
#include "base/lists.hpp"

namespace plivet::scheduled {
namespace {

// In the order of Job's alternatives.
PLIVET_ENUM(JobKind, reply, mail)

struct Tag {
  JobKind kind = JobKind::mail;
};
PLIVET_RECORD(Tag, kind)

std::vector<SavedFile> to_saved_files(const std::vector<Attachment>& attachments) {
  return mapped(attachments, [](const Attachment& file) {
    return SavedFile{file.name, file.mime, base64_encode(file.data), file.charset};
  });
}

std::vector<Attachment> restore_files(const std::vector<SavedFile>& files) {
  return mapped(files, [](const SavedFile& file) {
    std::optional<std::string> bytes = base64_decode(file.data);
    if (!bytes) fail("pièce jointe illisible : {}", file.name);
    return Attachment{
        .name = file.name, .mime = file.mime, .data = std::move(*bytes), .charset = file.charset};
  });
}

// What the store has of a mail, without its text: enough to know it again.
std::optional<EmailMessage> stored_headers(Store& store, std::string_view account_id,
                                           const ForwardOf& place) {
  std::optional<MailRow> row = store::find_stored_mail(store, account_id, place.folder, place.uid);
  if (!row) return std::nullopt;
  row->email.body_text.clear();
  return std::move(row->email);
}

void send(const Services& services, const MailJob& job) {
  compose::OutgoingMail mail{
      .account_id = job.account_id,
      .to = job.to,
      .cc = job.cc,
      .bcc = job.bcc,
      .subject = job.subject,
      .body = job.body,
      .attachments = restore_files(job.files),
      .signature = job.signature,
      .urgent = job.urgent,
  };
  if (job.forward) mail.forward = ForwardOf{job.forward->first, job.forward->second};
  mail.forwarded = job.forwarded;
  if (job.in_reply_to) mail.reply_ids = smtp::ReplyIds{*job.in_reply_to, job.references};
  compose::send_mail_with_copy(services, std::move(mail));
}

void send(const Services& services, const ReplyJob& job) {
  compose::Reply reply{
      .account_id = job.account_id,
      .folder = job.folder,
      .uid = job.uid,
      .text = {job.body, job.ai_draft, job.instruction, job.signature},
      .copies = {job.cc, job.bcc},
      .attachments = restore_files(job.files),
      .answered = job.answered,
  };
  compose::send_reply_mail(services, std::move(reply));
}

}  // namespace

Job to_job(const Services& services, compose::OutgoingMail mail) {
  compose::absorb_answered(services, mail);
  compose::absorb_draft(services, mail);
  compose::require_writable_recipients(mail);
  MailJob job{
      .account_id = std::move(mail.account_id),
      .to = std::move(mail.to),
      .cc = std::move(mail.cc),
      .bcc = std::move(mail.bcc),
      .subject = std::move(mail.subject),
      .body = std::move(mail.body),
      .signature = mail.signature,
      .files = to_saved_files(mail.attachments),
      .urgent = mail.urgent,
  };
  if (mail.forward) {
    job.forward.emplace(mail.forward->folder, mail.forward->uid);
    job.forwarded = stored_headers(services.store, job.account_id, *mail.forward);
  }
  if (mail.reply_ids) {
    job.in_reply_to = mail.reply_ids->in_reply_to;
    job.references = mail.reply_ids->references;
  }
  return job;
}

Job to_job(const Services& services, const compose::Reply& reply) {
  EmailMessage answered = value_or_fail(
      stored_headers(services.store, reply.account_id, {reply.folder, reply.uid}), "mail introuvable");
  compose::require_writable_recipients(answered, reply.copies);
  return ReplyJob{
      .account_id = reply.account_id,
      .folder = reply.folder,
      .uid = reply.uid,
      .body = reply.text.body,
      .ai_draft = reply.text.ai_draft,
      .instruction = reply.text.instruction,
      .cc = reply.copies.cc,
      .bcc = reply.copies.bcc,
      .signature = reply.text.signature,
      .files = to_saved_files(reply.attachments),
      .answered = std::move(answered),
  };
}

void run_job(const Services& services, const Job& job) {
  std::visit([&](const auto& alternative) { send(services, alternative); }, job);
}

}  // namespace plivet::scheduled

namespace plivet::json {

void Codec<scheduled::Job>::write(Writer& writer, const scheduled::Job& job) {
  writer.begin_object();
  write_fields(writer, scheduled::Tag{static_cast<scheduled::JobKind>(job.index())});
  std::visit([&](const auto& alternative) { write_fields(writer, alternative); }, job);
  writer.end_object();
}

scheduled::Job Codec<scheduled::Job>::read(Node node) {
  if (json::read<scheduled::Tag>(node).kind == scheduled::JobKind::reply)
    return json::read<scheduled::ReplyJob>(node);
  return json::read<scheduled::MailJob>(node);
}

}  // namespace plivet::json
