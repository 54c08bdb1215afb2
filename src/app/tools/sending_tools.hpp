#pragma once

#include "app/tools/common_arguments.hpp"

// Writing and sending. Mail leaves, now or later, only if the user lets agents send and has agreed to it.
namespace plivet::tools {

struct Extras {
  std::optional<Addresses> cc;
  std::optional<Addresses> bcc;
  std::optional<std::vector<std::string>> attachments;
};
PLIVET_RECORD(Extras, (cc, doc("Adresses en copie")), (bcc, doc("Adresses en copie cachée")),
              (attachments, prop_attachments))

struct SendTime {
  std::optional<std::string> send_at;
  std::optional<uint32_t> in_minutes;
};
PLIVET_RECORD(SendTime, (send_at, doc("Envoyer plus tard, à cette heure de l'ordinateur : 2026-03-10T09:00")),
              (in_minutes, doc("Envoyer plus tard, dans ce nombre de minutes")))

struct DraftReply {
  StoredMail mail;
  std::optional<std::string> body;
  std::optional<std::string> instruction;
  Extras extras;
};
PLIVET_RECORD(DraftReply, (mail, flatten),
              (body, doc("Texte de la réponse, sans signature. Absent : l'IA de Plivet l'écrit, sauf si un "
                         "brouillon retouché attend déjà et qu'il n'y a pas d'instruction.")),
              (instruction, doc("Ce que l'IA de Plivet doit répondre")), (extras, flatten))
std::string draft_reply(const Services& services, const DraftReply& arguments);

struct SendReply {
  StoredMail mail;
  std::string body;
  bool reply_all = false;
  Extras extras;
  SendTime time;
  Approval user_approved;
};
PLIVET_RECORD(SendReply, (mail, flatten), (body, doc("Texte de la réponse, sans signature")),
              (reply_all, defaulted, doc("Mettre en copie les autres destinataires du mail")),
              (extras, flatten), (time, flatten), (user_approved, prop_approval))
std::string send_reply(const Services& services, const SendReply& arguments);

PLIVET_ENUM(WriteMode, preview, draft, send)

struct Forwarded {
  std::string folder = "INBOX";
  Positive uid;
};
PLIVET_RECORD(Forwarded, (folder, defaulted, doc("Dossier de la messagerie (INBOX par défaut)")), uid)

struct WriteEmail {
  std::string account_id;
  WriteMode mode = WriteMode::preview;
  Addresses to;
  std::string subject;
  std::string body;
  Extras extras;
  std::optional<Forwarded> forward;
  SendTime time;
  Approval user_approved;
};
PLIVET_RECORD(WriteEmail, (account_id, prop_one_account),
              (mode, doc("preview montre le mail, draft le dépose dans les brouillons, send l'envoie")),
              (to, doc("Adresses des destinataires")),
              (subject, doc("Objet ; peut être vide pour un transfert")),
              (body, doc("Texte du mail, sans signature")), (extras, flatten),
              (forward, doc("Mail du même compte à transférer, avec ses pièces jointes")), (time, flatten),
              (user_approved, defaulted, prop_approval))
std::string write_email(const Services& services, const WriteEmail& arguments);

struct DiscardDraft {
  std::string account_id;
  std::string folder = "drafts";
  Positive uid;
};
PLIVET_RECORD(DiscardDraft, (account_id, prop_one_account),
              (folder, defaulted, doc("Dossier des brouillons, trouvé tout seul par défaut")),
              (uid, doc("Numéro du brouillon (plivet_list_server_messages)")))
std::string discard_draft(const Services& services, const DiscardDraft& arguments);

std::string list_scheduled(const Services& services, const NoArguments&);

struct CancelScheduled {
  Positive id;
};
PLIVET_RECORD(CancelScheduled, (id, doc("Numéro de l'envoi (plivet_list_scheduled)")))
std::string cancel_scheduled(const Services& services, const CancelScheduled& arguments);

}  // namespace plivet::tools
