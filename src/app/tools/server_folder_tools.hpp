#pragma once

#include "app/tools/common_arguments.hpp"

// The folders of an account on its server.
namespace plivet::tools {

struct ListServerFolders {
  std::string account_id;
  bool refresh = false;
  Format response_format = Format::markdown;
};
PLIVET_RECORD(ListServerFolders, (account_id, prop_one_account),
              (refresh, defaulted, doc("Relire la liste sur le serveur")),
              (response_format, prop_response_format))
std::string list_server_folders(const Services& services, const ListServerFolders& arguments);

struct CreateServerFolder {
  std::string account_id;
  std::string name;
  std::optional<std::string> parent;
};
PLIVET_RECORD(CreateServerFolder, (account_id, prop_one_account), (name, doc("Nom du dossier, sans chemin")),
              (parent, doc("Dossier qui le contiendra. Absent : au premier niveau.")))
std::string create_server_folder(const Services& services, const CreateServerFolder& arguments);

struct RenameServerFolder {
  InServerFolder place;
  std::string name;
  std::optional<std::string> parent;
};
PLIVET_RECORD(RenameServerFolder, (place, flatten), (name, doc("Nouveau nom, sans chemin")),
              (parent,
               doc("Nouveau dossier parent ; vide : au premier niveau. Absent : il reste où il est.")))
std::string rename_server_folder(const Services& services, const RenameServerFolder& arguments);

std::string remove_server_folder(const Services& services, const InServerFolder& arguments);

struct AuditMailbox {
  std::string account_id;
  Format response_format = Format::markdown;
};
PLIVET_RECORD(AuditMailbox, (account_id, prop_one_account), (response_format, prop_response_format))
std::string audit_mailbox(const Services& services, const AuditMailbox& arguments);

}  // namespace plivet::tools
