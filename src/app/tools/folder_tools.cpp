#include "app/tools/folder_tools.hpp"

#include "app/store/accounts.hpp"
#include "app/store/decisions.hpp"
#include "app/store/folders.hpp"
#include "app/store/inbox_index.hpp"
#include "app/store/listing.hpp"
#include "app/tools/answers.hpp"
#include "app/tools/lookups.hpp"
#include "app/tools/tool.hpp"
#include "base/lists.hpp"

namespace plivet::tools {
namespace {

struct ListedFolder {
  std::string id;
  std::string path;
  std::optional<std::string> description;
  std::size_t mails = 0;
};
PLIVET_RECORD(ListedFolder, id, path, description, mails)

using UidsByAccount = std::map<std::string, std::vector<uint32_t>>;

std::map<std::string, UidsByAccount> mail_by_folder_id(Store& store) {
  std::map<std::string, UidsByAccount> filed;
  for (const AccountConfig& account : store::list_accounts(store)) {
    const auto placements = store.inbox_index().placements(account.id);
    for (const Placement& mail : *placements) {
      if (mail.folder_id) filed[*mail.folder_id][account.id].push_back(mail.key.uid);
    }
  }
  return filed;
}

std::size_t count_of(const UidsByAccount& mails) {
  std::size_t count = 0;
  for (const auto& [account_id, uids] : mails) count += uids.size();
  return count;
}

// A name or a description may come from a model that read a mail: on one line, none can pass for a folder.
std::string folder_line(const ListedFolder& folder) {
  return text::on_one_line(fmt::format("{} ({} mail(s)){}", folder.path, folder.mails,
                                       folder.description ? " : " + *folder.description : ""));
}

}  // namespace

std::string list_folders(const Services& services, const ListFolders& arguments) {
  FolderPaths paths = store::folder_paths(services.store);
  auto filed = mail_by_folder_id(services.store);
  auto folders = mapped(store::list_folders(services.store), [&](const LocalFolder& folder) {
    return ListedFolder{folder.id, paths[folder.id], folder.description, count_of(filed[folder.id])};
  });
  std::ranges::sort(folders, {}, &ListedFolder::path);
  if (arguments.response_format == Format::json)
    return json_listing(folders, folders.size(), third_party_note);
  return bullet_list(mapped(folders, folder_line), "Aucun dossier.");
}

std::string create_folder(const Services& services, const CreateFolder& arguments) {
  Store& store = services.store;
  return in_one_transaction(store, [&] {
    const std::string id = store::resolve_folder_path(store, require_text("path", arguments.path)).id;
    if (text::non_blank(arguments.description))
      store::set_folder_description(store, id, arguments.description);
    return fmt::format("Le dossier « {} » est prêt.", path_of_folder(store, id));
  });
}

std::string rename_folder(const Services& services, const RenameFolder& arguments) {
  Store& store = services.store;
  const std::string name = require_text("name", arguments.name);
  return in_one_transaction(store, [&] {
    const LocalFolder folder = named_folder(store, "folder", arguments.folder);
    if (store::find_sibling(store::list_folders(store), folder.id, folder.parent_id, name))
      refuse_argument("name", "un dossier voisin porte déjà ce nom (plivet_move_folder_contents les réunit)");
    store::update_folder(store, folder.id, name, folder.parent_id);
    return fmt::format("Dossier renommé en « {} ».", path_of_folder(store, folder.id));
  });
}

std::string move_folder_contents(const Services& services, const MoveFolderContents& arguments) {
  Store& store = services.store;
  const std::string from = named_folder(store, "from", arguments.from).id;
  const UidsByAccount mails = mail_by_folder_id(store)[from];
  return in_one_transaction(store, [&] {
    const std::string to = destination_folder(store, require_text("to", arguments.to)).value();
    if (to == from) refuse_argument("to", "c'est le dossier de départ");
    for (const auto& [account_id, uids] : mails) {
      for (const MailRow& row :
           store::find_mail_rows(store, account_id, inbox_folder, uids, store::Unreadable::fails)) {
        store::set_mail_choice(store, account_id, row.uid, {row.choice.bucket, row.choice.category, to});
      }
    }
    return fmt::format("{} mail(s) déplacé(s) de « {} » vers « {} ».", count_of(mails),
                       path_of_folder(store, from), path_of_folder(store, to));
  });
}

std::string remove_folder(const Services& services, const RemoveFolder& arguments) {
  const std::string id = named_folder(services.store, "folder", arguments.folder).id;
  const std::string path = path_of_folder(services.store, id);
  before_starting([&] { store::delete_folder(services.store, id); });
  return fmt::format("Dossier « {} » retiré. Ses mails restent dans Plivet, ses sous-dossiers remontent.",
                     path);
}

}  // namespace plivet::tools
