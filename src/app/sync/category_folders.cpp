#include "app/sync/category_folders.hpp"

#include "app/filing/bins.hpp"
#include "app/filing/filing.hpp"
#include "app/mailbox/moves.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/mirror/folders.hpp"
#include "app/store/accounts.hpp"
#include "app/store/folders.hpp"
#include "app/store/links.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/reminders.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/reply_drafts.hpp"
#include "app/store/settings.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/buckets.hpp"
#include "mail/folders/remote_folders.hpp"
#include "mail/imap/syntax.hpp"
#include "mail/net/mail_error.hpp"

namespace plivet::links {
namespace {

constexpr uint32_t inbox_mails_examined = 5000;
constexpr std::size_t most_moves = 300;
constexpr uint32_t linked_folder_window = 2000;

std::optional<RemoteFolder> find_category_folder(const RemoteFolders& on_server,
                                                 std::string_view category_path) {
  const std::string key = path_key(category_path);
  const RemoteFolder* found = find_first(on_server, [&](const RemoteFolder& folder) {
    return !folder.role && path_key(folders::display_path(folder, on_server)) == key;
  });
  return found ? std::optional(*found) : std::nullopt;
}

// `levels` ends with the name of the folder, and `parent` is the server path of the level before it. Only
// the category's own folder must open: one above it holds folders whether it opens or not, and a server may
// refuse to make again a name that it lists.
std::string ensure_level(const Services& services, std::string_view account_id,
                         const std::vector<std::string_view>& levels,
                         const std::optional<std::string>& parent, bool takes_mail) {
  const std::string path = text::join(levels, " / ");
  RemoteFolders on_server = store::load_remote_folders(services.store, account_id);
  auto folder = find_category_folder(on_server, path);
  if (!folder) {
    // The folder may have been made elsewhere since the list was cached, and the server would refuse it
    // again.
    on_server = mailbox::fetch_server_folders(services, account_id);
    folder = find_category_folder(on_server, path);
  }
  if (!folder) {
    folder = find_category_folder(mailbox::create_remote_folder(services, account_id, parent, levels.back()),
                                  path);
    if (!folder) fail("le dossier « {} » n'a pas pu être créé", path);
  } else if (takes_mail && !folder->selectable) {
    mailbox::subscribe_and_refresh_folders(services, account_id, folder->path);
  }
  return folder->path;
}

// A reminder still to come and a reply being written name the mail by its inbox UID, which a move would take
// from them.
UidSet still_in_hand(Store& store, std::string_view account_id) {
  UidSet uids;
  for (const Reminder& reminder : store::list_reminders(store)) {
    if (reminder.account_id == account_id && !reminder.sent) uids.insert(reminder.uid);
  }
  for (const ReplyDraft& draft : reply_drafts::list(store)) {
    if (draft.account_id == account_id && reply_drafts::is_edited(draft)) uids.insert(draft.uid);
  }
  return uids;
}

// The mails of the inbox that are filed, have a category and no star, and that the user is not still at, by
// the path of that category.
std::map<std::string, Uids> mail_to_file(Store& store, std::string_view account_id) {
  const auto paths = store::folder_paths(store);
  const UidSet in_hand = still_in_hand(store, account_id);
  std::map<std::string, Uids> groups;
  for (const MailRow& row : store::list_mail_rows(store, account_id, inbox_folder, inbox_mails_examined)) {
    if (!row.folder_id || row.starred || in_hand.contains(row.uid)) continue;
    if (assistant::bucket_of(row) != Bucket::filed) continue;
    if (auto path = paths.find(*row.folder_id); path != paths.end()) groups[path->second].push_back(row.uid);
  }
  return groups;
}

// The server's own answer, which it gives again to the same command.
bool is_refusal(const MailError& error) {
  return error.kind == MailError::Kind::imap && text::starts_with_ignore_ascii_case(error.detail, "NO ");
}

// The server's answer to a move into a folder that it does not have.
bool names_missing_folder(const MailError& refusal) {
  return refusal.kind == MailError::Kind::imap &&
         text::starts_with_ignore_ascii_case(refusal.detail, "NO [TRYCREATE]");
}

// A category's folder deleted elsewhere stays in the cached list until that is read again, and the server
// would refuse every move into it till then: the list is read again and the folder made again, once. `along`
// hears of the mail that has moved, even when the move then fails.
uint32_t move_to_category(const Services& services, std::string_view account_id, std::string_view from,
                          const Uids& uids, std::string_view category_path, const std::string& target,
                          const std::function<void(const Uids&)>& along = nullptr) {
  try {
    return mailbox::move_messages_between_folders(services, account_id, from, uids, target, along);
  } catch (const MailError& refusal) {
    if (!names_missing_folder(refusal)) throw;
  }
  mailbox::fetch_server_folders(services, account_id);
  return mailbox::move_messages_between_folders(
      services, account_id, from, uids, ensure_category_folder(services, account_id, category_path), along);
}

// Once mail has moved, failing the move would have it filed again, and refused: the folders are read again
// at the next passage.
void read_back_linked_folders(const Services& services, std::string_view account_id) {
  best_effort("[dossiers des catégories] relecture", [&] { read_linked_folders(services, account_id); });
}

}  // namespace

std::string ensure_category_folder(const Services& services, std::string_view account_id,
                                   std::string_view category_path) {
  std::vector<std::string_view> names;
  for (std::string_view name : text::split(category_path, " / ")) {
    if (!text::is_blank(name)) names.push_back(text::trim(name));
  }
  std::vector<std::string_view> levels;
  std::optional<std::string> server_path;
  for (std::string_view name : names) {
    levels.push_back(name);
    server_path = ensure_level(services, account_id, levels, server_path, levels.size() == names.size());
  }
  return value_or_fail(server_path, "catégorie sans nom");
}

std::size_t file_to_server_folders(const Services& services, std::string_view account_id) {
  if (!store::get_bool_setting(services.store, store::keys::move_to_server)) return 0;
  std::size_t moved = 0;
  std::optional<std::string> first_refusal;
  auto note_refusal = [&](std::string_view category_path, const MailError& refusal) {
    if (!first_refusal) first_refusal = fmt::format("« {} » : {}", category_path, refusal.what());
  };
  for (auto& [category_path, uids] : mail_to_file(services.store, account_id)) {
    if (moved >= most_moves) break;
    keep_first(uids, most_moves - moved);
    std::string target;
    try {
      target = ensure_category_folder(services, account_id, category_path);
    } catch (const MailError& refusal) {
      // A name that the server will never take, or that its own folders hold already, would otherwise keep
      // every category after it from being filed.
      if (refusal.kind != MailError::Kind::imap) throw;
      note_refusal(category_path, refusal);
      continue;
    }
    std::size_t went = 0;
    try {
      moved += move_to_category(services, account_id, inbox_folder, uids, category_path, target,
                                [&went](const Uids& left) { went += left.size(); });
    } catch (const MailError& refusal) {
      // The mail that went before the server stopped, at this category or those before it, has left the
      // inbox's list, and is listed under its category once its folder is read.
      moved += went;
      if (!is_refusal(refusal)) {
        if (moved != 0) read_back_linked_folders(services, account_id);
        throw;
      }
      // So would a folder that takes no mail, such as one that the user may only read.
      note_refusal(category_path, refusal);
    }
  }
  if (first_refusal && moved == 0) throw FoldersRefused(*first_refusal);
  return moved;
}

std::size_t read_linked_folders(const Services& services, std::string_view account_id) {
  const std::vector<LinkedFolder> linked = linked_folders(services.store, account_id);
  if (linked.empty()) return 0;

  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  std::size_t new_mails = 0;
  std::optional<std::string> first_failure;
  for (const LinkedFolder& folder : linked) {
    try {
      new_mails += sync::sync_folder(services, opened.session, account_id, folder.path, linked_folder_window);
    } catch (const Error& error) {
      if (services.lifetime.expired()) throw;
      if (!first_failure) first_failure = fmt::format("« {} » : {}", folder.path, error.what());
    }
  }
  if (first_failure && new_mails == 0) throw Error(*first_failure);
  return new_mails;
}

std::size_t file_filed_now(const Services& services, std::string_view account_id) {
  const std::size_t moved = file_to_server_folders(services, account_id);
  if (moved != 0) read_back_linked_folders(services, account_id);
  return moved;
}

void file_in_category(const Services& services, std::string_view account_id, std::string_view folder,
                      uint32_t uid, const std::optional<std::string>& folder_id) {
  std::string target(inbox_folder);
  std::optional<std::string> category_path;
  if (folder_id) {
    const auto paths = store::folder_paths(services.store);
    auto path = paths.find(*folder_id);
    if (path == paths.end()) fail("catégorie introuvable");
    category_path = path->second;
    target = ensure_category_folder(services, account_id, *category_path);
  }
  if (target == folder) return;
  const uint32_t moved = category_path
                             ? move_to_category(services, account_id, folder, {uid}, *category_path, target)
                             : filing::move_between_folders(services, account_id, folder, {uid}, target);
  filing::require_some_moved(moved, {uid});
  read_back_linked_folders(services, account_id);
}

ServerFiling folders_to_server(Store& store) {
  ServerFiling filing{.enabled = store::get_bool_setting(store, store::keys::move_to_server)};
  for (const AccountConfig& account : store::list_accounts(store)) {
    for (const auto& [category_path, uids] : mail_to_file(store, account.id)) {
      filing.pending.push_back({account.email, category_path, uids.size()});
    }
  }
  return filing;
}

void set_folders_to_server(Store& store, bool enabled) {
  store::set_setting(store, store::keys::move_to_server, enabled);
}

}  // namespace plivet::links

void plivet::json::Codec<plivet::links::PendingMove>::write(Writer& writer, const links::PendingMove& move) {
  writer.begin_array();
  json::write(writer, move.account_email);
  json::write(writer, move.category_path);
  json::write(writer, move.count);
  writer.end_array();
}
