#include "app/filing/undo.hpp"

#include "app/filing/hints.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/mailbox/session.hpp"
#include "app/mirror/fetch.hpp"
#include "app/store/accounts.hpp"
#include "app/store/listing.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/marks.hpp"
#include "app/store/remote_folders.hpp"
#include "app/store/settings.hpp"
#include "app/store/store.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/imap/operations.hpp"

namespace plivet::filing {
namespace {

// The mails to take back, by Message-ID. Several copies of one mail may be among them.
class Wanted {
 public:
  explicit Wanted(const std::vector<Undone>& mails) {
    for (const Undone& mail : mails) {
      append_unique(ids_, mail.message_id);
      former_uids_[key_of(mail.message_id)].push_back(mail.uid);
    }
    for (auto& [id, uids] : former_uids_) std::ranges::sort(uids);
  }

  const std::vector<std::string>& ids() const { return ids_; }

  bool wants(const ParsedMail& mail) const { return wants(mail.email.message_id); }
  bool wants(const std::optional<std::string>& message_id) const {
    return message_id && former_uids_.contains(key_of(*message_id));
  }

  // Of these mails, highest UID first, those that the move took to their folder: its newest copies of each
  // mail, as many as were moved. Older copies were there before it, and stay.
  std::vector<ParsedMail> moved_copies(std::vector<ParsedMail> mails) const {
    std::map<std::string, std::size_t> left;
    for (const auto& [id, uids] : former_uids_) left[id] = uids.size();
    std::vector<ParsedMail> moved;
    for (ParsedMail& mail : mails) {
      std::size_t& copies = left[key_of(mail.email.message_id.value_or(""))];
      if (copies == 0) continue;
      --copies;
      moved.push_back(std::move(mail));
    }
    return moved;
  }

  // The UID that each of these mails, highest first, had before the move. A server numbers the mails it moves
  // together in the order they had, so copies of one mail are paired from the highest UID down; a copy beyond
  // those that were moved has none.
  std::vector<std::optional<uint32_t>> former_uids(const std::vector<ParsedMail>& mails) const {
    std::map<std::string, std::vector<uint32_t>> left = former_uids_;
    return mapped(mails, [&](const ParsedMail& mail) -> std::optional<uint32_t> {
      std::vector<uint32_t>& uids = left[key_of(mail.email.message_id.value_or(""))];
      if (uids.empty()) return std::nullopt;
      const uint32_t uid = uids.back();
      uids.pop_back();
      return uid;
    });
  }

 private:
  static std::string key_of(std::string_view id) {
    return std::string(text::trim_chars(text::trim(id), U"<>"));
  }

  std::vector<std::string> ids_;
  std::map<std::string, std::vector<uint32_t>> former_uids_;
};

// In the folder just opened, highest UID first. The server searches by substring, so "1@x" also finds
// "11@x": each hit is checked.
std::vector<ParsedMail> find_mails(const Services& services, mailbox::AccountSession& opened,
                                   const Wanted& wanted, imap::Fetch what) {
  Uids hits = imap::find_uid_by_message_id(opened.session, wanted.ids());
  auto mails = sync::parse_fetched(imap::fetch_mails(opened.session, hits, what), opened.account.id,
                                   services.clock.now());
  return filtered(std::move(mails), [&](const ParsedMail& mail) { return wanted.wants(mail); });
}

// Whether the folder's stored copy gives this mail's former UID to another mail. The UID is then one of a
// numbering before, which the window may still hold, and what it keys is that other mail's.
bool held_by_another(Store& store, std::string_view folder, uint32_t former_uid, const ParsedMail& mail) {
  const std::optional<MailRow> holder =
      store::find_stored_mail(store, mail.email.account_id, folder, former_uid, store::Unreadable::left_out);
  return holder && holder->email.message_id != mail.email.message_id;
}

// Once the folder has been renumbered, a former UID names another mail, and what the renumbering set aside of
// this one comes back by its Message-ID as it is stored.
void store_returned(Store& store, std::string_view folder, const ParsedMail& mail,
                    std::optional<uint32_t> former_uid, std::optional<uint32_t> uid_validity) {
  const std::string_view account_id = mail.email.account_id;
  store.transaction([&] {
    store::upsert_previews(store, folder, {mail});
    if (!former_uid) return;
    if (uid_validity && store::stored_uid_validity(store, account_id, folder) != *uid_validity) return;
    if (held_by_another(store, folder, *former_uid, mail)) return;
    // A store that could not follow the move away still lists the mail under that UID, which the server
    // has given to no mail since.
    if (*former_uid != mail.uid) store::delete_message_row(store, account_id, folder, *former_uid);
    store::rekey_local_rows(store, account_id, folder, *former_uid, mail.uid);
  });
}

void remember(Store& store, std::string_view account_id, const PendingUndo& undo) {
  const std::string key = store::keys::undo_pending(account_id);
  store::update_setting<std::vector<PendingUndo>>(store, key, [&](auto& pending) {
    // Removing the account drops its notes, and nothing would ever strike this one off.
    store::require_account_exists(store, account_id);
    pending.push_back(undo);
  });
}

// A folder renamed while the undo runs rewrites its note, which is then known by all but its folders.
std::vector<PendingUndo>::iterator find_note(std::vector<PendingUndo>& pending, const PendingUndo& undo) {
  if (auto same = std::ranges::find(pending, undo); same != pending.end()) return same;
  return std::ranges::find_if(pending, [&](PendingUndo note) {
    note.folder = undo.folder;
    note.target = undo.target;
    return note == undo;
  });
}

// The undo with its folders where its note now has them.
PendingUndo as_noted(Store& store, std::string_view account_id, const PendingUndo& undo) {
  auto pending = store::get_setting<std::vector<PendingUndo>>(store, store::keys::undo_pending(account_id))
                     .value_or(std::vector<PendingUndo>{});
  const auto note = find_note(pending, undo);
  return note == pending.end() ? undo : *note;
}

void forget(Store& store, std::string_view account_id, const PendingUndo& undo) {
  store::update_setting<std::vector<PendingUndo>>(
      store, store::keys::undo_pending(account_id), [&](auto& pending) {
        if (auto found = find_note(pending, undo); found != pending.end()) pending.erase(found);
      });
}

// What the move back took from the undo's folder: how many mails, and their UIDs there, which an older note
// does not have.
struct Moved {
  std::size_t count = 0;
  Uids left;
};

imap::Fetch extent_to_bring_back(Store& store, std::string_view account_id, std::string_view target) {
  if (mailbox::holds_sent_mail(store, account_id, target)) return imap::Fetch::whole;
  return mailbox::extent_to_store(store, account_id, target);
}

// Stores the mails that came back with all that was known of them, takes those that left out of the stored
// copy of their folder (a folder kept here, such as a category's, would list them a second time), and strikes
// off the note, all in one step. The mails are back on the server: until that step is written, the next start
// does it again.
void bring_back(const Services& services, mailbox::AccountSession& opened, const Wanted& wanted,
                const PendingUndo& started, const Moved& move) {
  const imap::Fetch extent = extent_to_bring_back(services.store, opened.account.id, started.target);
  opened.session.examine(started.target);
  std::vector<ParsedMail> returned = find_mails(services, opened, wanted, extent);
  opened.session.logout();
  // Older copies of these mails may have been in the target all along.
  keep_first(returned, move.count);

  Store& store = services.store;
  const std::vector<std::optional<uint32_t>> former_uids = wanted.former_uids(returned);
  const int64_t unseen = std::ranges::count(returned, false, &ParsedMail::seen);
  const auto moved = static_cast<int64_t>(move.count);
  store.follow_up("[annulation] fin remise au prochain démarrage", [&] {
    const PendingUndo undo = as_noted(store, opened.account.id, started);
    for (std::size_t index = 0; index < returned.size(); ++index) {
      store_returned(store, undo.target, returned[index], former_uids[index], undo.uid_validity);
    }
    if (is_inbox(undo.target)) {
      forget_filing(store, opened.account.id,
                    mapped(returned,
                           [](const ParsedMail& mail) {
                             return FiledMail{mail.email.from.email, mail.email.message_id};
                           }),
                    undo.folder);
    } else {
      // A mail that came from the inbox is known to be back in the folder that it was taken from.
      store::follow_left_inbox_by_id(store, opened.account.id, undo.folder, sync::message_ids_of(returned),
                                     undo.target);
    }
    for (uint32_t uid : move.left) {
      // A stored copy of the numbering before the folder was renumbered gives that UID to another mail.
      const std::optional<MailRow> stored =
          store::find_stored_mail(store, opened.account.id, undo.folder, uid, store::Unreadable::left_out);
      if (stored && wanted.wants(stored->email.message_id))
        store::delete_message_row(store, opened.account.id, undo.folder, uid);
    }
    store::adjust_remote_folder_counts(store, opened.account.id, undo.folder, -moved, -unseen);
    store::adjust_remote_folder_counts(store, opened.account.id, undo.target, moved, unseen);
    forget(store, opened.account.id, undo);
  });
}

void finish(const Services& services, std::string_view account_id, const PendingUndo& undo) {
  const Wanted wanted(undo.mails);
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  // Renumbered since, the folder gives the mails that never left other UIDs than the note's.
  const uint32_t numbering = opened.session.examine(undo.folder).uid_validity;
  const bool renumbered = numbering != 0 && undo.folder_uid_validity.value_or(numbering) != numbering;
  const Uids uids = renumbered ? Uids() : undo.uids;
  // Those still where they were never left, but a move cut off between two of its batches took the others.
  Uids still = mapped(find_mails(services, opened, wanted, imap::Fetch::headers), &ParsedMail::uid);
  // A mail of that Message-ID that came later, or that was not to be moved, is not one of them.
  if (!uids.empty()) std::erase_if(still, [&](uint32_t uid) { return !contains(uids, uid); });
  if (still.size() < undo.found) {
    Uids left = filtered(uids, [&](uint32_t uid) { return !contains(still, uid); });
    bring_back(services, opened, wanted, undo, {undo.found - still.size(), std::move(left)});
  } else {
    opened.session.logout();
    forget(services.store, account_id, undo);
  }
}

// `uid_validity` is the numbering under which `uids` were learnt, 0 when it is not known.
uint32_t move_back(const Services& services, mailbox::AccountSession& opened, PendingUndo undo,
                   const Uids& uids, uint32_t uid_validity) {
  if (const uint32_t target = store::stored_uid_validity(services.store, opened.account.id, undo.target)) {
    undo.uid_validity = target;
  }
  if (uid_validity != 0) undo.folder_uid_validity = uid_validity;
  remember(services.store, opened.account.id, undo);
  uint32_t moved = 0;
  Uids some_moved;
  try {
    moved = imap::move_messages(
        opened.session, undo.folder, uids, undo.target,
        [&](const Uids& chunk, const Uids&) { append(some_moved, chunk); }, uid_validity);
  } catch (const MailError&) {
    // Refused before anything moved, with the server still answering: there is nothing to finish, and a note
    // left for the next start would bring back, and count again, mail that came back since by another way,
    // such as another undo, or after a renumbering take mails of the new numbering for those of the note.
    // Refused halfway: the mail that came back before the refusal gets back what was known of it at once,
    // rather than at the next start, which still does it if this fails.
    if (opened.session.connected()) {
      if (some_moved.empty()) {
        forget(services.store, opened.account.id, undo);
      } else {
        best_effort([&] {
          bring_back(services, opened, Wanted(undo.mails), undo, {some_moved.size(), some_moved});
        });
      }
    }
    throw;
  }
  bring_back(services, opened, Wanted(undo.mails), undo, {moved, uids});
  return moved;
}

}  // namespace

uint32_t undo_move(const Services& services, std::string_view account_id, std::string_view folder,
                   const std::vector<Undone>& mails, const std::optional<std::string>& to) {
  const std::string_view target = to ? *to : inbox_folder;
  if (mails.empty() || folder == target) return 0;

  const Wanted wanted(mails);
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  const uint32_t numbering = opened.session.examine(folder).uid_validity;
  Uids found = mapped(wanted.moved_copies(find_mails(services, opened, wanted, imap::Fetch::headers)),
                      &ParsedMail::uid);
  if (found.empty()) fail("mails introuvables : ils ont peut-être déjà été déplacés");

  const PendingUndo undo{std::string(folder), std::string(target), static_cast<uint32_t>(found.size()), mails,
                         found};
  return move_back(services, opened, undo, found, numbering);
}

uint32_t move_back(const Services& services, std::string_view account_id, const PendingUndo& undo,
                   const Uids& uids) {
  // The UIDs were learnt under the numbering that the last synchronisation of the folder saw.
  const uint32_t uid_validity = store::stored_uid_validity(services.store, account_id, undo.folder);
  mailbox::AccountSession opened = mailbox::open_account_session(services, account_id);
  return move_back(services, opened, undo, uids, uid_validity);
}

void finish_interrupted_undos(const Services& services) {
  for (const AccountConfig& account : store::list_accounts(services.store)) {
    auto pending =
        store::get_setting<std::vector<PendingUndo>>(services.store, store::keys::undo_pending(account.id));
    for (const PendingUndo& undo : pending.value_or(std::vector<PendingUndo>{})) {
      best_effort("[démarrage] annulation interrompue", [&] { finish(services, account.id, undo); });
    }
  }
}

}  // namespace plivet::filing
