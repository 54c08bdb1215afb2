#include "app/compose/server_drafts.hpp"

#include "app/mailbox/moves.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/reader/raw_message.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/marks.hpp"
#include "app/store/remote_folders.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"
#include "mail/parse/message.hpp"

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
  const RemoteFolder* bin = mailbox::openable_with_role(folders, FolderRole::trash);
  if (!bin || !is_drafts_folder(folders, draft->folder)) return std::nullopt;
  return bin->path;
}

// Where a draft just appended lies, found by its Message-ID: the session reads no UID from the server's
// answer.
std::optional<KeptCopy> find_appended(ImapSession& session, const std::string& folder,
                                      const std::string& message_id) {
  const uint32_t numbering = session.examine(folder).uid_validity;
  const Uids uids = imap::find_uid_by_message_id(session, {message_id});
  if (uids.empty()) return std::nullopt;
  return KeptCopy{{folder, uids.back()}, numbering};
}

AnsweredMail answered_key(const std::string& account_id, const ForwardOf& answered) {
  return {account_id, answered.folder, answered.uid};
}

std::optional<KeptCopy> kept_copy(const Services& services, const std::string& account_id,
                                  const ForwardOf& answered) {
  auto kept = services.state.kept_replies.lock();
  auto found = kept->find(answered_key(account_id, answered));
  return found == kept->end() ? std::nullopt : std::optional(found->second);
}

void keep_copy(const Services& services, const std::string& account_id, const ForwardOf& answered,
               const std::optional<KeptCopy>& copy) {
  auto kept = services.state.kept_replies.lock();
  if (copy) {
    kept->insert_or_assign(answered_key(account_id, answered), *copy);
  } else {
    kept->erase(answered_key(account_id, answered));
  }
}

// What the store shows of a draft moved to the bin.
void forget_binned(Store& store, const std::string& account_id, const ForwardOf& draft,
                   const std::string& bin) {
  store::delete_message_row(store, account_id, draft.folder, draft.uid);
  store::adjust_remote_folder_counts(store, account_id, draft.folder, -1, 0);
  store::adjust_remote_folder_counts(store, account_id, bin, 1, 0);
}

// Nothing moves if the folder has been numbered afresh since, when the UID may name another draft.
bool bin_kept_copy(ImapSession& session, const KeptCopy& copy, const std::string& bin) {
  return best_effort("[plivet] la copie d'une réponse reste dans les brouillons", [&] {
    imap::move_messages(session, copy.place.folder, {copy.place.uid}, bin, nullptr, copy.uid_validity);
  });
}

}  // namespace

std::string compose_draft(const Services& services, Compose mail) {
  return save_draft_to_server(services, check_compose(std::move(mail)));
}

std::string save_draft_to_server(const Services& services, OutgoingMail mail) {
  const Outbox::Ticket ticket = services.state.outbox.enter();
  const std::string account_id = mail.account_id;
  const std::optional<ForwardOf> replaced = mail.draft;
  const std::optional<ForwardOf> answers = mail.answers;
  const std::optional<KeptCopy> earlier_copy =
      answers ? kept_copy(services, account_id, *answers) : std::nullopt;
  // The numbering under which the draft is fetched, and which must still hold for its UID to name it when it
  // goes to the bin on a session of its own.
  const uint32_t replaced_numbering =
      replaced ? store::stored_uid_validity(services.store, account_id, replaced->folder) : 0;
  PreparedMail prepared = prepare_outgoing(services, std::move(mail));
  const std::string message_id = prepared.headers.message_id;
  smtp::Message message = build_outgoing_message(prepared);
  RemoteFolder drafts = value_or_fail(mailbox::folder_with_role(services, account_id, FolderRole::drafts),
                                      "dossier des brouillons introuvable sur ce compte");

  const std::optional<std::string> bin = bin_for_replaced(services.store, account_id, replaced);
  const std::optional<std::string> bin_for_copy =
      earlier_copy ? bin_for_replaced(services.store, account_id, earlier_copy->place) : std::nullopt;

  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  opened.session.append(drafts.path, "\\Draft \\Seen", message.storage_form);
  if (answers) {
    // Not found, the copy is only left behind once the reply leaves: the draft itself is saved.
    keep_copy(services, account_id, *answers, best_effort([&] {
                                                return find_appended(opened.session, drafts.path, message_id);
                                              }).value_or(std::nullopt));
  }
  // The earlier copy stays when it cannot be moved: two drafts are better than none.
  const bool binned = bin && best_effort([&] {
                        imap::move_messages(opened.session, replaced->folder, {replaced->uid}, *bin, nullptr,
                                            replaced_numbering);
                      });
  const bool copy_binned = bin_for_copy && bin_kept_copy(opened.session, *earlier_copy, *bin_for_copy);
  // The draft is saved: told otherwise, the user would save it again and find it twice. What the store shows
  // of the folders comes right at their next reading.
  services.store.follow_up("[plivet] brouillon enregistré, mais pas dans la liste des dossiers", [&] {
    store::adjust_remote_folder_counts(services.store, account_id, drafts.path, 1, 0);
    if (binned) forget_binned(services.store, account_id, *replaced, *bin);
    if (copy_binned) forget_binned(services.store, account_id, earlier_copy->place, *bin_for_copy);
  });
  return drafts.name;
}

std::vector<Address> draft_bcc(const Services& services, const std::string& account_id,
                               const std::string& folder, uint32_t uid) {
  return parse::header_addresses(reader::fetch_raw_message(services, account_id, folder, uid), "Bcc");
}

void discard_kept_reply(const Services& services, const std::string& account_id, const ForwardOf& answered) {
  const std::optional<KeptCopy> copy = kept_copy(services, account_id, answered);
  if (!copy) return;
  keep_copy(services, account_id, answered, std::nullopt);
  const std::optional<std::string> bin = bin_for_replaced(services.store, account_id, copy->place);
  if (!bin) return;
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  if (bin_kept_copy(opened.session, *copy, *bin)) {
    services.store.follow_up("[plivet] copie retirée des brouillons, mais pas de la liste des dossiers",
                             [&] { forget_binned(services.store, account_id, copy->place, *bin); });
  }
}

std::string bin_for_draft(const Services& services, const std::string& account_id,
                          const std::string& folder) {
  std::optional<RemoteFolder> bin = mailbox::folder_with_role(services, account_id, FolderRole::trash);
  if (!is_drafts_folder(store::load_remote_folders(services.store, account_id), folder)) {
    fail("seuls les brouillons se retirent ainsi");
  }
  if (!bin) fail("corbeille introuvable sur ce compte");
  return bin->path;
}

void discard_draft(const Services& services, const std::string& account_id, const std::string& folder,
                   uint32_t uid) {
  mailbox::move_messages_between_folders(services, account_id, folder, {uid},
                                         bin_for_draft(services, account_id, folder));
}

}  // namespace plivet::compose
