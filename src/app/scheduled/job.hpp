#pragma once

#include <variant>

#include "app/compose/outgoing.hpp"
#include "app/compose/replies.hpp"

// A scheduled send as it is stored: all that is needed to send it later.
namespace plivet::scheduled {

struct SavedFile {
  std::string name;
  std::string mime;
  std::string data;  // Base64
  std::optional<std::string> charset;
};
PLIVET_RECORD(SavedFile, name, mime, data, (charset, omit_absent))

struct MailJob {
  std::string account_id;
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::string subject;
  std::string body;
  std::optional<std::pair<std::string, uint32_t>> forward;  // a folder and a UID
  std::optional<EmailMessage> forwarded;  // its headers, as they were stored; jobs written before have none
  std::optional<bool> signature;
  std::vector<SavedFile> files;
  bool urgent = false;
  // From a reopened draft that answers a mail.
  std::optional<std::string> in_reply_to;
  std::vector<std::string> references;
};
PLIVET_RECORD(MailJob, account_id, to, (cc, defaulted), (bcc, defaulted), subject, body, forward, signature,
              (files, defaulted), (urgent, defaulted), (in_reply_to, omit_absent), (references, omit_absent),
              (forwarded, omit_absent))

struct ReplyJob {
  std::string account_id;
  std::string folder;
  uint32_t uid = 0;
  std::string body;
  std::optional<std::string> ai_draft;
  std::optional<std::string> instruction;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::optional<bool> signature;
  std::vector<SavedFile> files;
  // Its headers, for when the mail is no longer stored under its UID. Jobs written before have none.
  std::optional<EmailMessage> answered;
};
PLIVET_RECORD(ReplyJob, account_id, folder, uid, body, ai_draft, instruction, (cc, defaulted),
              (bcc, defaulted), signature, (files, defaulted), (answered, omit_absent))

using Job = std::variant<ReplyJob, MailJob>;

// Both refuse a recipient that the send would refuse, rather than fail later where the user no longer looks.
// A draft that the mail replaces is fetched and folded in, since it will be gone by the time the mail leaves.
// A forwarded mail is kept as the store has it, without its text, so that the one forwarded is known again.
Job to_job(const Services& services, compose::OutgoingMail mail);
// The answered mail is kept in the job without its text, since it may be moved before the reply leaves.
Job to_job(const Services& services, const compose::Reply& reply);

// Sends it now, by the same road as any other mail.
void run_job(const Services& services, const Job& job);

}  // namespace plivet::scheduled

// An object whose first key, "kind", is "reply" or "mail".
template <>
struct plivet::json::Codec<plivet::scheduled::Job> {
  static void write(Writer& writer, const scheduled::Job& job);
  static scheduled::Job read(Node node);
};
