#include "app/filing/bins.hpp"

#include "app/filing/filing.hpp"
#include "app/filing/undo.hpp"
#include "app/mailbox/moves.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/mirror/fetch.hpp"
#include "app/store/links.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/remote_folders.hpp"
#include "base/handle.hpp"
#include "base/lists.hpp"
#include "mail/imap/operations.hpp"
#include "mail/parse/message.hpp"

namespace plivet::filing {
namespace {

constexpr std::size_t uids_per_command = 500;

std::string resolve_bin_folder(const Services& services, std::string_view account_id,
                               std::string_view role_id) {
  const std::optional<FolderRole> role = from_id<FolderRole>(role_id);
  if (!is_bin(role)) fail("seuls la corbeille et le spam peuvent être vidés");

  RemoteFolders all = store::load_remote_folders(services.store, account_id);
  if (!find_by(all, &RemoteFolder::role, role)) all = mailbox::fetch_server_folders(services, account_id);
  const RemoteFolder* bin = mailbox::openable_with_role(all, *role);
  if (!bin) fail("{} introuvable sur ce compte", role == FolderRole::trash ? "corbeille" : "dossier spam");
  return bin->path;
}

// What emptying left in the bin: mail that arrived after the count the user was shown.
struct Emptied {
  uint32_t deleted = 0;
  // Message-IDs. Those of the mails deleted are read only when the bin holds mail from the inbox.
  std::vector<std::string> deleted_ids, spared_ids;
};

std::vector<std::string> message_ids_of(const Services& services, ImapSession& session,
                                        std::string_view account_id, const Uids& uids, imap::Fetch what) {
  if (uids.empty()) return {};
  return sync::message_ids_of(
      sync::parse_fetched(imap::fetch_mails(session, uids, what), account_id, services.clock.now()));
}

// Without UID EXPUNGE, EXPUNGE takes every mail of the folder marked deleted, and another mail program may so
// have marked mail that came after the count. That mail loses its mark for the time of the expunge only.
void expunge_sparing(ImapSession& session, uint32_t max_uid) {
  Uids marked;
  if (max_uid < std::numeric_limits<uint32_t>::max()) {
    marked = session.uid_search(fmt::format("UID {}:* DELETED", max_uid + 1));
    // "n:*" names the highest UID even when it is below n.
    std::erase_if(marked, [&](uint32_t uid) { return uid <= max_uid; });
  }
  const OnExit marked_again([&] {
    best_effort([&] {
      for (const Uids& chunk : chunks(marked, uids_per_command))
        session.uid_store(chunk, imap::Mark::deleted, true);
    });
  });
  for (const Uids& chunk : chunks(marked, uids_per_command))
    session.uid_store(chunk, imap::Mark::deleted, false);
  session.expunge();
}

// Mail binned while the user was asked to confirm stays, and so does what was known of it, whether or not the
// bin's stored copy lists it yet. Which mail that is, is asked before anything goes.
Emptied delete_up_to(const Services& services, ImapSession session, std::string_view account_id,
                     std::string_view folder, uint32_t max_uid, uint32_t uid_validity) {
  const bool expunges_by_uid = contains(session.capabilities(), "UIDPLUS");
  const imap::Selection selection(session, folder);
  imap::refuse_if_renumbered(selection.opened, uid_validity);
  const Uids all = session.uid_search("ALL");
  const Uids doomed = filtered(all, [&](uint32_t uid) { return uid <= max_uid; });
  const Uids spared = filtered(all, [&](uint32_t uid) { return uid > max_uid; });
  Emptied emptied{.deleted = static_cast<uint32_t>(doomed.size())};
  emptied.spared_ids = message_ids_of(services, session, account_id, spared, imap::Fetch::headers);
  // What is known of a mail taken from the inbox goes only with the mail: one that another mail program has
  // taken out of the bin since takes it back once it is in the inbox again.
  if (store::holds_binned_mail(services.store, account_id, folder)) {
    emptied.deleted_ids = message_ids_of(services, session, account_id, doomed, imap::Fetch::message_id);
  }
  for (const Uids& chunk : chunks(doomed, uids_per_command)) {
    session.uid_store(chunk, imap::Mark::deleted, true);
    if (expunges_by_uid) session.uid_expunge(chunk);
  }
  if (!expunges_by_uid && !doomed.empty()) expunge_sparing(session, max_uid);
  return emptied;
}

Undone as_undone(const BinnedMail& mail) {
  return {mail.message_id, mail.inbox_uid};
}

// Which mail each UID is comes from the bin's stored copy, which only a bin the window has opened has: an
// agent may take mail out of one it never did. What the copy lacks of these mails is read from the server.
void learn_mails_of_bin(const Services& services, std::string_view account_id, std::string_view path,
                        const Uids& uids) {
  Store& store = services.store;
  const UidSet stored = store::local_uids(store, account_id, path);
  // No mail has the UID 0, which the server would refuse along with the others.
  const Uids missing = filtered(uids, [&](uint32_t uid) { return uid != 0 && !stored.contains(uid); });
  if (missing.empty()) return;
  const imap::Fetch extent = mailbox::extent_to_store(store, account_id, path);
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  const uint32_t uid_validity = opened.session.examine(path).uid_validity;
  const auto mails = sync::parse_fetched(imap::fetch_mails(opened.session, missing, extent), account_id,
                                         services.clock.now(), parse::parse_listing_message);
  opened.session.logout();
  mailbox::store_fetched(store, account_id, path, path, extent, uid_validity, mails);
}

uint32_t restore_from(const Services& services, std::string_view account_id, std::string_view path,
                      const Uids& uids) {
  learn_mails_of_bin(services, account_id, path, uids);
  const std::vector<BinnedMail> binned = store::binned_mails(services.store, account_id, path, uids);
  const Uids from_inbox = mapped(binned, &BinnedMail::uid);
  const Uids others = filtered(uids, [&](uint32_t uid) { return !contains(from_inbox, uid); });
  uint32_t moved = 0;
  if (!others.empty()) {
    moved += mailbox::move_messages_between_folders(services, account_id, path, others, inbox_folder);
  }
  if (binned.empty()) return moved;
  // Those that came from the inbox are taken back as an undo would, with all that was known of them.
  const PendingUndo undo{
      .folder = std::string(path),
      .target = std::string(inbox_folder),
      .found = static_cast<uint32_t>(binned.size()),
      .mails = mapped(binned, as_undone),
      .uids = from_inbox,
  };
  return moved + move_back(services, account_id, undo, from_inbox);
}

}  // namespace

BinStatus bin_status(const Services& services, std::string_view account_id, std::string_view role) {
  std::string path = resolve_bin_folder(services, account_id, role);
  ImapSession session = mailbox::open_account_session(services, account_id).session;
  const uint32_t uid_validity = session.examine(path).uid_validity;
  Uids uids = session.uid_search("ALL");
  return {path, static_cast<uint32_t>(uids.size()), uids.empty() ? 0 : uids.back(), uid_validity};
}

uint32_t empty_bin(const Services& services, std::string_view account_id, std::string_view role,
                   uint32_t max_uid, std::optional<uint32_t> uid_validity) {
  std::string path = resolve_bin_folder(services, account_id, role);
  if (max_uid == 0) return 0;

  const Instant started = services.clock.now();
  const Emptied emptied = delete_up_to(services, mailbox::open_account_session(services, account_id).session,
                                       account_id, path, max_uid, uid_validity.value_or(0));
  // The mail is gone from the server whatever the store says. One that cannot follow lists it until the next
  // passage, and keeps what was known of it until the next emptying.
  const bool followed = services.store.follow_up("[vider] fait sur le serveur, pas dans la liste", [&] {
    store::delete_messages_up_to(services.store, account_id, path, max_uid);
    store::forget_binned(services.store, account_id, path, started, emptied.deleted_ids, emptied.spared_ids);
  });
  if (followed) {
    best_effort("[vider] compteurs non relus", [&] { mailbox::fetch_server_folders(services, account_id); });
  }
  return emptied.deleted;
}

uint32_t restore_to_inbox(const Services& services, std::string_view account_id, std::string_view role,
                          const Uids& uids) {
  const uint32_t moved =
      restore_from(services, account_id, resolve_bin_folder(services, account_id, role), uids);
  require_some_moved(moved, uids);
  return moved;
}

uint32_t move_between_folders(const Services& services, std::string_view account_id, std::string_view from,
                              const Uids& uids, std::string_view to) {
  if (to == inbox_folder && mailbox::is_bin_folder(services.store, account_id, from)) {
    return restore_from(services, account_id, from, uids);
  }
  // What was known of a mail comes back with it to the inbox, and with it the folder that had the passage
  // file it in its category: the user who takes it out would see it filed there again.
  Uids left_inbox_as;
  if (to == inbox_folder && links::is_linked_folder(services.store, account_id, from)) {
    for (uint32_t uid : uids) {
      if (auto former = store::inbox_uid_before(services.store, account_id, from, uid)) {
        left_inbox_as.push_back(*former);
      }
    }
  }
  const uint32_t moved = mailbox::move_messages_between_folders(services, account_id, from, uids, to);
  // Which of them moved is not known when some did not.
  if (moved == uids.size()) {
    for (uint32_t former : left_inbox_as) {
      best_effort("[dossiers des catégories] retour à la réception",
                  [&] { store::forget_inbox_folder(services.store, account_id, former); });
    }
  }
  return moved;
}

}  // namespace plivet::filing
