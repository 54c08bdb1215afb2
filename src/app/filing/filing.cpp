#include "app/filing/filing.hpp"

#include "app/filing/hints.hpp"
#include "app/filing/keys.hpp"
#include "app/mailbox/moves.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/store/links.hpp"
#include "app/store/listing.hpp"
#include "app/store/remote_folders.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/folders/remote_folders.hpp"

namespace plivet::filing {
namespace {

// A folder, with the list in which its parents are.
struct Destination {
  RemoteFolder folder;
  RemoteFolders all;
};

Destination existing_destination(Store& store, std::string_view account_id, std::string_view path) {
  RemoteFolders all = store::load_remote_folders(store, account_id);
  const RemoteFolder* folder = find_by(all, &RemoteFolder::path, path);
  if (!folder) fail("dossier introuvable : relis les dossiers");
  return {*folder, all};
}

Destination new_destination(const Services& services, std::string_view account_id, std::string_view name) {
  RemoteFolders all = mailbox::create_remote_folder(services, account_id, std::nullopt, name);
  const auto named = [&](const RemoteFolder& folder) {
    return !folder.role &&
           folder.name == links::server_name(text::trim(name), folder.delimiter.value_or("")) &&
           (!folder.parent || is_inbox(*folder.parent));
  };
  // A folder of that name may already lie under the inbox while the new one went to the top: the new one is
  // where the account keeps its folders.
  const RemoteFolder* home = folders::inbox_namespace_parent(all);
  const std::optional<std::string> made_under = home ? std::optional(home->path) : std::nullopt;
  const RemoteFolder* made = find_first(
      all, [&](const RemoteFolder& folder) { return named(folder) && folder.parent == made_under; });
  if (!made) made = find_first(all, named);
  if (!made) fail("dossier créé mais introuvable : relis les dossiers");
  return {*made, all};
}

// By UID. A mail that cannot be read only teaches nothing.
std::map<uint32_t, FiledMail> inbox_mails(Store& store, std::string_view account_id, const Uids& uids) {
  std::map<uint32_t, FiledMail> mails;
  for (uint32_t uid : uids) {
    best_effort([&] {
      if (auto mail = store::find_mail_row(store, account_id, inbox_folder, uid))
        mails.emplace(uid, FiledMail{mail->email.from.email, mail->email.message_id});
    });
  }
  return mails;
}

}  // namespace

void require_some_moved(uint32_t moved, const Uids& uids) {
  if (moved > 0 || uids.empty()) return;
  if (uids.size() == 1) fail("ce mail n'est plus sur le serveur : il a peut-être été déplacé ailleurs");
  fail("mails introuvables : ils ont peut-être déjà été déplacés");
}

FolderRef move_to_trash(const Services& services, std::string_view account_id, const Uids& uids,
                        std::string_view from) {
  RemoteFolder trash = value_or_fail(mailbox::folder_with_role(services, account_id, FolderRole::trash),
                                     "corbeille introuvable sur ce compte");
  if (trash.path == from) fail("ces mails sont déjà dans la corbeille");
  require_some_moved(mailbox::move_messages_between_folders(services, account_id, from, uids, trash.path),
                     uids);
  return {trash.name, trash.path};
}

FolderRef trash_messages(const Services& services, std::string_view account_id, const Uids& uids,
                         const std::optional<std::string>& folder) {
  return move_to_trash(services, account_id, uids, folder ? *folder : inbox_folder);
}

FolderRef file_messages(const Services& services, std::string_view account_id, const Uids& uids,
                        const std::optional<std::string>& path, const std::optional<std::string>& create) {
  if (!path && !create) fail("aucun dossier choisi");
  auto [target, all] = path ? existing_destination(services.store, account_id, *path)
                            : new_destination(services, account_id, *create);
  if (!target.selectable) all = mailbox::subscribe_and_refresh_folders(services, account_id, target.path);

  // Before the move, which drops the local rows.
  const std::map<uint32_t, FiledMail> listed = inbox_mails(services.store, account_id, uids);
  const std::string& to = target.path;
  std::function<void(const Uids&)> teach;
  // Mail that stays in the inbox, because the server stopped halfway or no longer held it, teaches nothing.
  if (holds_senders_mail(target.role)) {
    teach = [&](const Uids& moved) {
      std::vector<FiledMail> filed;
      for (uint32_t uid : moved) {
        if (auto found = listed.find(uid); found != listed.end()) filed.push_back(found->second);
      }
      remember_filing(services.store, account_id, filed, to);
    };
  }
  require_some_moved(
      mailbox::move_messages_between_folders(services, account_id, inbox_folder, uids, to, teach), uids);
  return {folder_display_path(target, all), target.path};
}

}  // namespace plivet::filing
