#include "app/tools/lookups.hpp"

#include <set>

#include "app/mailbox/moves.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/store/accounts.hpp"
#include "app/store/folders.hpp"
#include "app/store/links.hpp"
#include "app/store/listing.hpp"
#include "app/store/remote_folders.hpp"
#include "app/tools/tool.hpp"
#include "base/lists.hpp"
#include "mail/folders/remote_folders.hpp"
#include "mail/folders/roles.hpp"

namespace plivet::tools {
namespace {

// Each way of naming is tried only if the stricter ones found nothing.
RemoteFolders matching_server_folders(const RemoteFolders& all, std::string_view folder) {
  const std::string key = links::path_key(folder);
  std::optional<FolderRole> role = ai::from_loose_id<FolderRole>(folder);
  if (!role) role = folders::role_of_path(folder, "");
  const std::function<bool(const RemoteFolder&)> ways[] = {
      [&](const RemoteFolder& one) { return one.path == folder; },
      [&](const RemoteFolder& one) { return links::path_key(folders::display_path(one, all)) == key; },
      [&](const RemoteFolder& one) { return links::path_key(one.name) == key; },
      [&](const RemoteFolder& one) { return role && one.role == role; },
  };
  for (const auto& way : ways) {
    if (RemoteFolders found = filtered(all, way); !found.empty()) return found;
  }
  return {};
}

[[noreturn]] void refuse_ambiguous(std::string_view argument, const std::vector<std::string>& paths) {
  refuse_argument(argument, "plusieurs dossiers portent ce nom, choisis parmi " + text::join(paths, ", "));
}

}  // namespace

AccountConfig named_account(Store& store, std::string_view account_id) {
  const std::vector<AccountConfig> accounts = store::list_accounts(store);
  if (const AccountConfig* by_id = find_by(accounts, &AccountConfig::id, account_id)) return *by_id;
  // An address names an account only while no other account has it.
  const std::vector<AccountConfig> by_address = filtered(accounts, [&](const AccountConfig& account) {
    return text::equals_ignore_ascii_case(account.email, text::trim(account_id));
  });
  if (by_address.size() == 1) return by_address.front();
  if (by_address.size() > 1) {
    refuse_argument(
        "account_id",
        fmt::format("plusieurs comptes ont l'adresse {}, donne l'identifiant de l'un "
                    "d'eux : {}",
                    by_address.front().email, text::join(mapped(by_address, &AccountConfig::id), ", ")));
  }
  // One whose stored settings no longer read is still there, and fails as its own fetch does. An account's id
  // is its address, lower-cased.
  for (const std::string& id : {std::string(account_id), text::lower(text::trim(account_id))}) {
    if (store::account_exists(store, id))
      return before_starting([&] { return store::require_account(store, id); });
  }
  refuse_argument("account_id", fmt::format("compte « {} » introuvable (plivet_list_accounts)", account_id));
}

std::vector<AccountConfig> named_accounts(Store& store, const std::optional<std::string>& account_id) {
  if (!text::non_blank(account_id)) return store::list_accounts(store);
  return {named_account(store, *account_id)};
}

MailRow named_mail(Store& store, const StoredMail& mail) {
  const AccountConfig account = named_account(store, mail.account_id);
  auto row = store::find_stored_mail(store, account.id, inbox_folder, mail.uid.value);
  if (!row) {
    refuse_argument("uid", fmt::format("mail {} introuvable dans la boîte de réception {}", mail.uid.value,
                                       text::de(account.email)));
  }
  return std::move(*row);
}

MailRow named_listed_mail(Store& store, const StoredMail& mail) {
  const MailRow known = named_mail(store, mail);
  auto row = store::find_mail_row(store, known.email.account_id, inbox_folder, known.uid);
  if (!row) refuse_argument("uid", "ce mail n'est que dans la messagerie, Plivet ne l'a pas relevé");
  return std::move(*row);
}

LocalFolder named_folder(Store& store, std::string_view argument, std::string_view folder) {
  const std::vector<LocalFolder> folders = store::list_folders(store);
  // An agent may name the folder by the id its listing gave.
  if (const LocalFolder* by_id = find_by(folders, &LocalFolder::id, folder)) return *by_id;
  const std::optional<std::string> id = store::folder_id_by_path(store, folder);
  const auto found = filtered(folders, [&](const LocalFolder& one) {
    return id ? one.id == id : links::path_key(one.name) == links::path_key(folder);
  });
  if (found.empty()) {
    refuse_argument(argument, fmt::format("dossier « {} » introuvable (plivet_list_folders)", folder));
  }
  if (found.size() > 1) {
    refuse_ambiguous(argument,
                     mapped(found, [&](const LocalFolder& one) { return path_of_folder(store, one.id); }));
  }
  return found.front();
}

std::optional<std::string> destination_folder(Store& store, std::string_view folder) {
  if (text::is_blank(folder)) return std::nullopt;
  if (auto id = store::folder_id_by_path(store, folder)) return id;
  return store::resolve_folder_path(store, folder).id;
}

std::string path_of_folder(Store& store, const std::string& folder_id) {
  return store::folder_paths(store)[folder_id];
}

RemoteFolders known_server_folders(const Services& services, std::string_view account_id) {
  RemoteFolders cached = store::load_remote_folders(services.store, account_id);
  if (!cached.empty()) return cached;
  return before_starting([&] { return mailbox::fetch_server_folders(services, account_id); });
}

ServerFolder named_server_folder(const Services& services, std::string_view account_id,
                                 std::string_view argument, std::string_view folder) {
  require_text(argument, folder);
  RemoteFolders all = store::load_remote_folders(services.store, account_id);
  if (matching_server_folders(all, folder).empty())
    all = before_starting([&] { return mailbox::fetch_server_folders(services, account_id); });

  const RemoteFolders found = matching_server_folders(all, folder);
  if (found.empty()) {
    refuse_argument(argument, fmt::format("dossier « {} » introuvable dans la messagerie "
                                          "(plivet_list_server_folders)",
                                          folder));
  }
  if (found.size() > 1) refuse_ambiguous(argument, mapped(found, &RemoteFolder::path));
  return {std::string(account_id), found.front().path, folders::display_path(found.front(), all)};
}

ServerFolder named_server_folder(const Services& services, const InServerFolder& place) {
  return named_server_folder(services, named_account(services.store, place.account_id).id, "folder",
                             place.folder);
}

std::vector<uint32_t> named_server_mails(const Services& services, const ServerFolder& folder,
                                         std::string_view argument, const std::vector<Positive>& uids) {
  if (uids.empty()) refuse_argument(argument, "la liste est vide");
  const Uids present =
      before_starting([&] { return mailbox::server_uids(services, folder.account_id, folder.path); });
  std::set<uint32_t> wanted;
  std::vector<std::string> absent;
  for (Positive uid : uids) {
    wanted.insert(uid.value);
    if (!std::ranges::binary_search(present, uid.value)) absent.push_back(std::to_string(uid.value));
  }
  if (!absent.empty()) {
    refuse_argument(argument, fmt::format("« {} » ne contient pas {} ; rien n'a été fait", folder.display,
                                          text::join(absent, ", ")));
  }
  return {wanted.begin(), wanted.end()};
}

}  // namespace plivet::tools
