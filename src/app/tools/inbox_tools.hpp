#pragma once

#include "app/tools/common_arguments.hpp"
#include "core/classification.hpp"

// The stored mail of the inboxes. Only `sync` contacts a server.
namespace plivet::tools {

std::string list_accounts(const Services& services, const NoArguments&);

struct InboxOverview {
  std::optional<std::string> account_id;
  Format response_format = Format::markdown;
};
PLIVET_RECORD(InboxOverview, (account_id, prop_account_id), (response_format, prop_response_format))
std::string inbox_overview(const Services& services, const InboxOverview& arguments);

struct Page {
  std::optional<std::string> account_id;
  Positive limit = usual_limit;
  uint32_t offset = 0;
  Format response_format = Format::markdown;
};
PLIVET_RECORD(Page, (account_id, prop_account_id), (limit, prop_limit),
              (offset, defaulted, doc("Nombre de mails à sauter, pour la page suivante")),
              (response_format, prop_response_format))

struct ListMessages {
  Page page;
  std::optional<Bucket> bucket;
  std::optional<std::string> folder;
};
PLIVET_RECORD(ListMessages, (page, flatten),
              (bucket, doc("answer (à répondre), check (à vérifier), filed (rangés) ou spam")),
              (folder, doc("Dossier de Plivet (plivet_list_folders)")))
std::string list_messages(const Services& services, const ListMessages& arguments);

struct SearchMessages {
  Page page;
  std::string query;
};
PLIVET_RECORD(SearchMessages, (page, flatten), (query, doc("Mots que le mail doit tous contenir")))
std::string search_messages(const Services& services, const SearchMessages& arguments);

struct GetMessage {
  StoredMail mail;
  Format response_format = Format::markdown;
};
PLIVET_RECORD(GetMessage, (mail, flatten), (response_format, prop_response_format))
std::string get_message(const Services& services, const GetMessage& arguments);

struct MoveMessage {
  StoredMail mail;
  std::optional<OrNone<Bucket>> bucket;
  std::optional<OrNone<Category>> category;
  std::optional<std::string> folder;
  bool always = false;
};
PLIVET_RECORD(
    MoveMessage, (mail, flatten), (bucket, doc("Boîte où le mettre ; none rend la main au tri")),
    (category, doc("Sorte de mail ; none rend la main au tri")),
    (folder,
     doc("Dossier de Plivet (« Factures / Hébergement »), créé au besoin ; vide rend la main au tri")),
    (always, defaulted, doc("Faire de même pour tous les mails de cet expéditeur")))
std::string move_message(const Services& services, const MoveMessage& arguments);

struct MarkHandled {
  StoredMail mail;
  bool handled = true;
};
PLIVET_RECORD(MarkHandled, (mail, flatten), (handled, defaulted, doc("false retire la marque")))
std::string mark_handled(const Services& services, const MarkHandled& arguments);

struct SyncAccounts {
  std::optional<std::string> account_id;
  std::optional<bool> use_ai;
};
PLIVET_RECORD(SyncAccounts, (account_id, prop_account_id),
              (use_ai, doc("Trier aussi avec l'IA. Absent : selon les réglages.")))
std::string sync_accounts(const Services& services, const SyncAccounts& arguments);

}  // namespace plivet::tools
