#pragma once

#include "app/tools/common_arguments.hpp"

// Mail as it lies on the server, in any folder. Reading it does not mark it as seen.
namespace plivet::tools {

inline constexpr FieldOptions prop_server_uid{.doc = "Numéro du mail dans ce dossier (uid)"};
inline constexpr FieldOptions prop_server_uids{.doc = "Numéros des mails dans leur dossier (uid)"};

struct SearchServer {
  std::string account_id;
  std::string query;
  std::optional<std::string> folder;
  Positive limit = usual_limit;
  Format response_format = Format::markdown;
};
PLIVET_RECORD(
    SearchServer, (account_id, prop_one_account),
    (query, doc("Mots cherchés ; chez Gmail, sa syntaxe aussi (from:, to:, newer_than:7d…)")),
    (folder, doc("Dossier où chercher (Gmail cherche toujours partout). Absent : tous, sauf la corbeille et "
                 "les indésirables.")),
    (limit, prop_limit), (response_format, prop_response_format))
std::string search_server(const Services& services, const SearchServer& arguments);

struct ListServerMessages {
  InServerFolder place;
  Positive limit = usual_limit;
  Format response_format = Format::markdown;
};
PLIVET_RECORD(ListServerMessages, (place, flatten), (limit, prop_limit),
              (response_format, prop_response_format))
std::string list_server_messages(const Services& services, const ListServerMessages& arguments);

struct ReadServerMessage {
  InServerFolder place;
  Positive uid;
  Format response_format = Format::markdown;
};
PLIVET_RECORD(ReadServerMessage, (place, flatten), (uid, prop_server_uid),
              (response_format, prop_response_format))
std::string read_server_message(const Services& services, const ReadServerMessage& arguments);

struct SaveAttachment {
  InServerFolder place;
  Positive uid;
  uint32_t part = 0;
};
PLIVET_RECORD(SaveAttachment, (place, flatten), (uid, prop_server_uid),
              (part, doc("Numéro de la pièce jointe (plivet_read_server_message)")))
std::string save_attachment(const Services& services, const SaveAttachment& arguments);

struct MarkRead {
  InServerFolder place;
  std::vector<Positive> uids;
  bool read = true;
};
PLIVET_RECORD(MarkRead, (place, flatten), (uids, prop_server_uids), (read, defaulted, doc("false : non lu")))
std::string mark_read(const Services& services, const MarkRead& arguments);

struct ServerMove {
  std::string account_id;
  std::string from;
  std::string to;
  Approval user_approved;
};
PLIVET_RECORD(ServerMove, (account_id, prop_one_account),
              (from, doc("Dossier de départ (INBOX pour la boîte de réception)")),
              (to, doc("Dossier d'arrivée, qui doit exister (trash pour la corbeille)")),
              (user_approved, doc("true une fois que l'utilisateur a donné son accord, ou s'il confirme dans "
                                  "l'application")))
std::string move_server_folder_contents(const Services& services, const ServerMove& arguments);

struct MoveServerMessages {
  ServerMove move;
  std::vector<Positive> uids;
};
PLIVET_RECORD(MoveServerMessages, (move, flatten), (uids, prop_server_uids))
std::string move_server_messages(const Services& services, const MoveServerMessages& arguments);

}  // namespace plivet::tools
