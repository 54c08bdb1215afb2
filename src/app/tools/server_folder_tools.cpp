#include "app/tools/server_folder_tools.hpp"

#include "app/audit/audit.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/tools/answers.hpp"
#include "app/tools/lookups.hpp"
#include "base/lists.hpp"
#include "mail/folders/remote_folders.hpp"

namespace plivet::tools {
namespace {

struct ListedServerFolder {
  RemoteFolder folder;
  std::string display;
};
PLIVET_RECORD(ListedServerFolder, (folder, flatten), display)

struct Audit {
  audit::AuditReport report;
  std::string_view note = third_party_note;
};
PLIVET_RECORD(Audit, (report, flatten), note)

std::string folder_line(const ListedServerFolder& listed) {
  const RemoteFolder& folder = listed.folder;
  // A name from the server that held a line break would begin a line of its own.
  std::string line = text::on_one_line(listed.display);
  if (folder.role) line += fmt::format(" (rôle {})", id_of(*folder.role));
  if (!folder.selectable) line += " : ne contient que des dossiers";
  if (folder.total)
    line += fmt::format(" : {} mail(s), {} non lu(s)", *folder.total, folder.unseen.value_or(0));
  return line;
}

// A blank one is the top level, which is an empty path.
std::optional<std::string> parent_path(const Services& services, std::string_view account_id,
                                       const std::optional<std::string>& parent) {
  if (!parent) return std::nullopt;
  return text::is_blank(*parent) ? "" : named_server_folder(services, account_id, "parent", *parent).path;
}

}  // namespace

std::string list_server_folders(const Services& services, const ListServerFolders& arguments) {
  const std::string account_id = named_account(services.store, arguments.account_id).id;
  const RemoteFolders all = arguments.refresh ? mailbox::fetch_server_folders(services, account_id)
                                              : known_server_folders(services, account_id);
  const auto listed = mapped(all, [&](const RemoteFolder& folder) {
    return ListedServerFolder{folder, folders::display_path(folder, all)};
  });
  if (arguments.response_format == Format::json) return json_listing(listed, listed.size(), third_party_note);
  return bullet_list(mapped(listed, folder_line), "Aucun dossier.");
}

std::string create_server_folder(const Services& services, const CreateServerFolder& arguments) {
  const std::string name = require_text("name", arguments.name);
  const std::string account_id = named_account(services.store, arguments.account_id).id;
  // The cache is what tells where this server keeps its folders.
  known_server_folders(services, account_id);
  mailbox::create_remote_folder(services, account_id, parent_path(services, account_id, arguments.parent),
                                name);
  return fmt::format("Dossier « {} » créé dans la messagerie.", name);
}

std::string rename_server_folder(const Services& services, const RenameServerFolder& arguments) {
  const std::string name = require_text("name", arguments.name);
  const ServerFolder folder = named_server_folder(services, arguments.place);
  mailbox::rename_remote_folder(services, folder.account_id, folder.path,
                                parent_path(services, folder.account_id, arguments.parent), name);
  return fmt::format("Dossier « {} » renommé en « {} ».", folder.display, name);
}

std::string remove_server_folder(const Services& services, const InServerFolder& arguments) {
  const ServerFolder folder = named_server_folder(services, arguments);
  mailbox::delete_remote_folder(services, folder.account_id, folder.path);
  return fmt::format("Dossier « {} » retiré de la messagerie.", folder.display);
}

std::string audit_mailbox(const Services& services, const AuditMailbox& arguments) {
  const Audit audit{audit::audit_mailbox(services, named_account(services.store, arguments.account_id).id)};
  if (arguments.response_format == Format::json) return json::write(audit);
  return fmt::format(
      "{}\n\nRien n'a été modifié. Présente ces pistes à l'utilisateur et attends son accord avant de "
      "déplacer quoi que ce soit.",
      third_party_block(audit::report_markdown(audit.report)));
}

}  // namespace plivet::tools
