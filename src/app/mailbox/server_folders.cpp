#include "app/mailbox/server_folders.hpp"

#include "app/mailbox/session.hpp"
#include "app/mirror/fetch.hpp"
#include "app/mirror/folder_copy.hpp"
#include "app/store/accounts.hpp"
#include "app/store/links.hpp"
#include "app/store/remote_folders.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/folders/names.hpp"
#include "mail/imap/operations.hpp"
#include "mail/providers/hosts.hpp"

namespace plivet::mailbox {
namespace {

RemoteFolders list_and_cache(const Services& services, AccountSession& opened) {
  RemoteFolders fresh = imap::list_folders_with_status(opened.session, true);
  store::save_listed_folders(services.store, opened.account.id, fresh);
  return fresh;
}

// After a change that the server has made: told that it failed, the user would make it again and be refused.
// A cache that cannot follow is set right by the next reading of the folders.
RemoteFolders list_after_change(const Services& services, AccountSession& opened) {
  RemoteFolders fresh = imap::list_folders_with_status(opened.session, true);
  services.store.follow_up("[dossiers] fait sur le serveur, pas dans la liste",
                           [&] { store::save_listed_folders(services.store, opened.account.id, fresh); });
  return fresh;
}

std::string require_name(std::string_view typed) {
  return value_or_fail(text::non_blank(typed), "donne un nom au dossier");
}

// The delimiter that the server sees in a new folder's name: its parent's, or at the top the inbox's.
std::string delimiter_under(const RemoteFolder* parent, const RemoteFolders& cached) {
  if (parent && parent->delimiter) return *parent->delimiter;
  const RemoteFolder* inbox = folders::find_inbox(cached);
  return inbox ? inbox->delimiter.value_or("") : "";
}

// Some servers say only when they refuse a folder that all must lie under INBOX.
bool asks_for_prefix(const MailError& refusal) {
  return text::contains_any(text::lower(refusal.what()), {"namespace", "prefixed with"});
}

// The path of the folder under which `folder` is to lie, if any.
std::optional<std::string> destination_of(const RemoteFolder& folder,
                                          const std::optional<std::string>& new_parent,
                                          const RemoteFolders& cached) {
  std::optional<std::string> parent = new_parent ? new_parent : folder.parent;
  if (new_parent == "") {
    parent.reset();
  } else if (new_parent && !find_by(cached, &RemoteFolder::path, *new_parent)) {
    fail("dossier parent introuvable : relis les dossiers");
  }

  if (!parent) {
    const RemoteFolder* inbox = folders::inbox_namespace_parent(cached);
    return inbox ? std::optional(inbox->path) : std::nullopt;
  }
  if (*parent == folder.path || parent->starts_with(folder.path + folder.delimiter.value_or("/"))) {
    fail("un dossier ne peut pas aller dans un de ses sous-dossiers");
  }
  return parent;
}

void require_empty(ImapSession& session, std::string_view path) {
  const std::optional<uint32_t> counted = session.examine(path).exists;
  // Deleting a folder that the server did not count would delete its mail with it.
  const std::size_t mails = counted ? *counted : session.uid_search("ALL").size();
  best_effort([&] { session.close(); });
  if (mails == 0) return;
  throw MailError(
      MailError::Kind::imap,
      fmt::format(
          "ce dossier contient encore {} mail(s) : déplace-les d'abord, Plivet ne supprime jamais de mail",
          mails));
}

// A folder that the server keeps stays subscribed: other mail programs, and Gmail's own listing, leave out a
// folder that is not.
void remove_folder(ImapSession& session, std::string_view path) {
  const bool unsubscribed = best_effort([&] { session.unsubscribe(path); });
  try {
    session.remove(path);
  } catch (const MailError&) {
    if (unsubscribed) best_effort([&] { session.subscribe(path); });
    throw;
  }
}

// As the cached list gives it.
std::optional<FolderRole> role_of(Store& store, std::string_view account_id, std::string_view path) {
  const RemoteFolders all = store::load_remote_folders(store, account_id);
  const RemoteFolder* folder = find_by(all, &RemoteFolder::path, path);
  return folder ? folder->role : std::nullopt;
}

}  // namespace

RemoteFolders fetch_server_folders(const Services& services, std::string_view account_id) {
  AccountSession opened = open_account_session(services, account_id);
  return list_and_cache(services, opened);
}

void finish_interrupted_renames(const Services& services) {
  for (const AccountConfig& account : store::list_accounts(services.store)) {
    if (!store::has_pending_renames(services.store, account.id)) continue;
    best_effort("[démarrage] renommage interrompu", [&] { fetch_server_folders(services, account.id); });
  }
}

const RemoteFolder* openable_with_role(const RemoteFolders& folders, FolderRole role) {
  return find_first(folders,
                    [&](const RemoteFolder& folder) { return folder.role == role && folder.selectable; });
}

std::optional<RemoteFolder> folder_with_role(const Services& services, std::string_view account_id,
                                             FolderRole role) {
  RemoteFolders known = store::load_remote_folders(services.store, account_id);
  if (!find_by(known, &RemoteFolder::role, role)) known = fetch_server_folders(services, account_id);
  const RemoteFolder* folder = openable_with_role(known, role);
  return folder ? std::optional(*folder) : std::nullopt;
}

imap::Fetch extent_to_store(Store& store, std::string_view account_id, std::string_view path) {
  return role_of(store, account_id, path) == FolderRole::drafts ? imap::Fetch::whole : imap::Fetch::preview;
}

bool holds_sent_mail(Store& store, std::string_view account_id, std::string_view path) {
  return role_of(store, account_id, path) == FolderRole::sent;
}

std::vector<ParsedMail> fetch_whole(const Services& services, ImapSession& session,
                                    std::string_view account_id, const Uids& uids) {
  return sync::parse_fetched(imap::fetch_mails(session, uids, imap::Fetch::whole), account_id,
                             services.clock.now());
}

std::vector<ParsedMail> fetch_unstored_sent_mail(const Services& services, ImapSession& session,
                                                 std::string_view account_id, std::string_view path,
                                                 uint32_t uid_validity, const Uids& uids) {
  Store& store = services.store;
  if (!holds_sent_mail(store, account_id, path)) return {};
  // What is stored of a folder that the server has renumbered since is of other mails.
  const UidSet stored = sync::same_numbering(store::folder_state(store, account_id, path), uid_validity)
                            ? store::local_uids(store, account_id, path)
                            : UidSet();
  const Uids missing = filtered(uids, [&](uint32_t uid) { return !stored.contains(uid); });
  if (missing.empty()) return {};
  return fetch_whole(services, session, account_id, missing);
}

void store_fetched(Store& store, std::string_view account_id, std::string_view folder, std::string_view label,
                   imap::Fetch extent, uint32_t uid_validity, const std::vector<ParsedMail>& mails) {
  // The stored copies of the folder, which previews leave as they are, may name other mails if the server
  // has renumbered it since.
  if (extent == imap::Fetch::preview &&
      sync::same_numbering(store::folder_state(store, account_id, folder), uid_validity)) {
    store::upsert_previews(store, label, mails, folder);
  } else {
    store::upsert_messages(store, label, mails);
  }
}

RemoteFolders subscribe_and_refresh_folders(const Services& services, std::string_view account_id,
                                            std::string_view path) {
  AccountSession opened = open_account_session(services, account_id);
  imap::create_and_subscribe(opened.session, path);
  return list_after_change(services, opened);
}

RemoteFolders create_remote_folder(const Services& services, std::string_view account_id,
                                   const std::optional<std::string>& parent, std::string_view name) {
  std::string trimmed = require_name(name);
  const RemoteFolders cached = store::load_remote_folders(services.store, account_id);
  const RemoteFolder* above = find_by(cached, &RemoteFolder::path, parent);
  if (!above) above = folders::inbox_namespace_parent(cached);

  AccountSession opened = open_account_session(services, account_id);
  try {
    const std::string named = links::server_name(trimmed, delimiter_under(above, cached));
    imap::create_and_subscribe(opened.session, folders::child_mailbox_path(above, named));
  } catch (const MailError& refusal) {
    const RemoteFolder* inbox = folders::find_inbox(cached);
    if (above || !inbox || !asks_for_prefix(refusal)) throw;
    const std::string delimiter = inbox->delimiter.value_or(".");
    imap::create_and_subscribe(
        opened.session,
        inbox->path + delimiter + folders::encode_mailbox_name(links::server_name(trimmed, delimiter)));
  }
  return list_after_change(services, opened);
}

RemoteFolders rename_remote_folder(const Services& services, std::string_view account_id,
                                   std::string_view path, const std::optional<std::string>& new_parent,
                                   std::string_view name) {
  const std::string trimmed = require_name(name);
  RemoteFolders cached = store::load_remote_folders(services.store, account_id);
  const RemoteFolder* folder = find_by(cached, &RemoteFolder::path, path);
  if (!folder) fail("dossier introuvable : relis les dossiers");
  if (folder->role) fail("les dossiers du système (réception, envoyés, corbeille…) ne se renomment pas");
  std::string new_path =
      folders::encode_mailbox_name(links::server_name(trimmed, folder->delimiter.value_or("")));

  auto parent = destination_of(*folder, new_parent, cached);
  if (parent && folder->delimiter) new_path.insert(0, *parent + *folder->delimiter);
  if (new_path == path) return cached;

  AccountSession opened = open_account_session(services, account_id);
  const PendingRename renaming{std::string(path), new_path, folder->delimiter.value_or("")};
  store::note_rename(services.store, account_id, renaming);
  try {
    opened.session.rename(path, new_path);
  } catch (const MailError&) {
    // Without an answer, the server may have made it.
    if (opened.session.connected()) {
      best_effort([&] { store::drop_rename_note(services.store, account_id, renaming); });
    }
    throw;
  }
  try {
    store::follow_renamed_folder(services.store, account_id, renaming);
  } catch (...) {
    // What is kept here of the folder's mail would stay under a path that no longer exists. Refused that
    // too, the note has it follow once the folders are listed again.
    if (best_effort("[dossiers] retour à l'ancien nom", [&] { opened.session.rename(new_path, path); })) {
      best_effort([&] { store::drop_rename_note(services.store, account_id, renaming); });
    }
    throw;
  }
  best_effort([&] { opened.session.subscribe(new_path); });
  return list_after_change(services, opened);
}

RemoteFolders rename_in_place(const Services& services, std::string_view account_id, std::string_view path,
                              std::string_view name) {
  return rename_remote_folder(services, account_id, path, std::nullopt, name);
}

RemoteFolders delete_remote_folder(const Services& services, std::string_view account_id,
                                   std::string_view path) {
  for (const RemoteFolder& folder : store::load_remote_folders(services.store, account_id)) {
    if (folder.path == path && folder.role) {
      fail("les dossiers du système (réception, envoyés, corbeille…) ne se retirent pas");
    }
  }

  AccountSession opened = open_account_session(services, account_id);
  if (!autoconfig::is_gmail(opened.account.imap.host)) require_empty(opened.session, path);
  remove_folder(opened.session, path);
  // The folder is gone whatever the store says: told otherwise, the user would find it listed still and be
  // refused it when trying again. What a store that cannot follow keeps of it lies under a path that no
  // folder has.
  services.store.follow_up("[dossiers] retiré du serveur, pas de la liste",
                           [&] { store::drop_deleted_folder(services.store, account_id, path); });
  return list_after_change(services, opened);
}

}  // namespace plivet::mailbox
