#include "app/compose/server_drafts.hpp"

#include "app/mailbox/moves.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/marks.hpp"
#include "app/store/remote_folders.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::compose {
namespace {

bool is_drafts_folder(const RemoteFolders& folders, std::string_view path) {
  const RemoteFolder* folder = find_by(folders, &RemoteFolder::path, path);
  return folder && folder->role == FolderRole::drafts;
}

// The bin where the draft that a mail replaces goes, if it is a draft and there is a bin.
std::optional<std::string> bin_for_replaced(Store& store, const std::string& account_id,
                                            const std::optional<ForwardOf>& draft) {
  if (!draft) return std::nullopt;
  const RemoteFolders folders = store::load_remote_folders(store, account_id);
  const RemoteFolder* bin = find_by(folders, &RemoteFolder::role, FolderRole::trash);
  if (!bin || !is_drafts_folder(folders, draft->folder)) return std::nullopt;
  return bin->path;
}

}  // namespace

std::string compose_draft(const Services& services, Compose mail) {
  return save_draft_to_server(services, check_compose(std::move(mail)));
}

std::string save_draft_to_server(const Services& services, OutgoingMail mail) {
  const Outbox::Ticket ticket = services.state.outbox.enter();
  const std::string account_id = mail.account_id;
  const std::optional<ForwardOf> replaced = mail.draft;
  smtp::Message message = build_outgoing_message(prepare_outgoing(services, std::move(mail)));
  RemoteFolder drafts = value_or_fail(mailbox::folder_with_role(services, account_id, FolderRole::drafts),
                                      "dossier des brouillons introuvable sur ce compte");

  const std::optional<std::string> bin = bin_for_replaced(services.store, account_id, replaced);

  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  opened.session.append(drafts.path, "\\Draft \\Seen", message.storage_form);
  // The earlier copy stays when it cannot be moved: two drafts are better than none.
  const bool binned = bin && best_effort([&] {
                        imap::move_messages(opened.session, replaced->folder, {replaced->uid}, *bin);
                      });
  // The draft is saved: told otherwise, the user would save it again and find it twice. What the store shows
  // of the folders comes right at their next reading.
  services.store.follow_up("[plivet] brouillon enregistré, mais pas dans la liste des dossiers", [&] {
    store::adjust_remote_folder_counts(services.store, account_id, drafts.path, 1, 0);
    if (!binned) return;
    store::delete_message_row(services.store, account_id, replaced->folder, replaced->uid);
    store::adjust_remote_folder_counts(services.store, account_id, replaced->folder, -1, 0);
    store::adjust_remote_folder_counts(services.store, account_id, *bin, 1, 0);
  });
  return drafts.name;
}

void discard_draft(const Services& services, const std::string& account_id, const std::string& folder,
                   uint32_t uid) {
  std::optional<RemoteFolder> bin = mailbox::folder_with_role(services, account_id, FolderRole::trash);
  if (!is_drafts_folder(store::load_remote_folders(services.store, account_id), folder)) {
    fail("seuls les brouillons se retirent ainsi");
  }
  if (!bin) fail("corbeille introuvable sur ce compte");
  mailbox::move_messages_between_folders(services, account_id, folder, {uid}, bin->path);
}

}  // namespace plivet::compose
