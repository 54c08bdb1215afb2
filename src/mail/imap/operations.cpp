#include "mail/imap/operations.hpp"

#include <unordered_set>

#include "base/handle.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/folders/names.hpp"

namespace plivet::imap {
namespace {

constexpr std::size_t mails_per_move = 200;
constexpr std::size_t mails_per_mark = 500;
// A server that signs in and then falls silent would otherwise hold the wait for new mail for good.
constexpr Duration preparation_limit = 1min;

// The limit ends with the commands it bounds, whichever way they end.
OpenedFolder open_for_idle(ImapSession& session, std::string_view folder) {
  const Deadline watching = session.deadline();
  const OnExit restored([&] { session.set_deadline(watching); });
  session.set_deadline(watching.within(preparation_limit));
  if (!contains(session.capabilities(), "IDLE")) {
    throw MailError(MailError::Kind::imap, std::string(idle_unsupported));
  }
  return session.examine(folder);
}

MailError copied_but_stayed(std::string_view from, std::string_view to, std::string_view reason) {
  return MailError(
      MailError::Kind::imap,
      fmt::format("les mails ont été copiés dans « {} » mais sont restés dans « {} » : rien n'est "
                  "perdu, il peut y avoir des doublons à retirer ({})",
                  folders::decode_mailbox_name(to), folders::decode_mailbox_name(from), reason));
}

MailError moved_in_part(std::string_view from, std::string_view to) {
  return MailError(
      MailError::Kind::imap,
      fmt::format("le serveur n'a pas confirmé le déplacement de tous les mails dans « {} » : ceux "
                  "qu'il n'a pas nommés sont restés dans « {} »",
                  folders::decode_mailbox_name(to), folders::decode_mailbox_name(from)));
}

// Answers the UIDs that left `from`: a mail that the server does not name among those it copied is left
// there, as expunging it could lose it.
Uids move_by_copying(ImapSession& session, std::string_view from, const Uids& uids, std::string_view to) {
  const Uids copied = session.uid_copy(uids, to);
  if (copied.empty()) return copied;
  try {
    session.uid_store(copied, Mark::deleted, true);
    session.uid_expunge(copied);
  } catch (const MailError& error) {
    best_effort([&] { session.uid_store(copied, Mark::deleted, false); });
    throw copied_but_stayed(from, to, error.detail.empty() ? error.what() : error.detail);
  }
  return copied;
}

// Whether UIDs learnt under `uid_validity` may now name other mails of the folder; 0 is a value unknown.
bool renumbered_since(const OpenedFolder& opened, uint32_t uid_validity) {
  return uid_validity != 0 && opened.uid_validity != 0 && opened.uid_validity != uid_validity;
}

// Of the UIDs, those the open folder still holds and those it no longer does.
struct Held {
  Uids held, gone;
};

// A UID given twice names one mail, which moves and counts once: the server names it once among those moved,
// and the cached counts would otherwise follow it twice. No mail has the UID 0, and a server refuses a whole
// command that names it.
Uids first_of_each(const Uids& uids) {
  std::unordered_set<uint32_t> met;
  return filtered(uids, [&](uint32_t uid) { return uid != 0 && met.insert(uid).second; });
}

// Servers accept a move of UIDs that the open folder no longer holds, and move nothing.
Held held_of(ImapSession& session, const Uids& uids) {
  const Uids found = session.uid_search("UID " + uid_set(uids));
  Held split;
  for (uint32_t uid : uids) (std::ranges::binary_search(found, uid) ? split.held : split.gone).push_back(uid);
  return split;
}

// Quotes and backslashes stay, escaped: without them, the text searched for is no part of the Message-ID.
std::string searchable_message_id(std::string_view message_id) {
  std::string bare(text::trim_chars(message_id, U"<>"));
  std::erase_if(bare, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  return bare;
}

}  // namespace

RemoteFolders list_folders_with_status(ImapSession& session, bool with_status) {
  RemoteFolders listed = folders::build_remote_folders(session.list());
  for (RemoteFolder& folder : listed) {
    if (!with_status || !folder.selectable) continue;
    if (auto counts = best_effort([&] { return session.status(folder.path); })) {
      folder.total = counts->total;
      folder.unseen = counts->unseen;
    } else if (session.deadline().expired()) {
      throw MailError(MailError::Kind::timeout);
    }
  }
  return listed;
}

void create_and_subscribe(ImapSession& session, std::string_view folder) {
  session.create(folder);
  best_effort([&] { session.subscribe(folder); });
}

uint32_t move_messages(ImapSession& session, std::string_view from, const Uids& uids, std::string_view to,
                       const std::function<void(const Uids& moved, const Uids& gone)>& moved,
                       uint32_t uid_validity) {
  if (uids.empty()) return 0;
  auto offered = session.capabilities();
  bool can_move = contains(offered, "MOVE");
  if (!can_move && !contains(offered, "UIDPLUS")) {
    throw MailError(
        MailError::Kind::imap,
        "ce serveur ne sait pas déplacer des mails sans risque (il lui manque les extensions IMAP MOVE "
        "et UIDPLUS). Pour ne rien perdre, Plivet n'a rien déplacé : faites-le depuis le webmail de "
        "votre fournisseur.");
  }

  Selection source(session, from);
  refuse_if_renumbered(source.opened, uid_validity);
  uint32_t count = 0;
  for (const Uids& chunk : chunks(first_of_each(uids), mails_per_move)) {
    const auto [held, gone] = held_of(session, chunk);
    Uids left = held;
    if (!held.empty())
      left = can_move ? session.uid_move(held, to) : move_by_copying(session, from, held, to);
    if (moved) moved(left, gone);
    count += static_cast<uint32_t>(left.size());
    if (left.size() < held.size()) {
      if (can_move) throw moved_in_part(from, to);
      throw copied_but_stayed(from, to, "le serveur n'a pas confirmé la copie de tous les mails");
    }
  }
  return count;
}

void store_mark(ImapSession& session, const Uids& uids, Mark mark, bool set) {
  for (const Uids& chunk : chunks(uids, mails_per_mark)) session.uid_store(chunk, mark, set);
}

void mark_in_folder(ImapSession& session, std::string_view folder, const Uids& uids, Mark mark, bool set,
                    uint32_t uid_validity) {
  const Uids named = first_of_each(uids);
  if (named.empty()) return;
  Selection selection(session, folder);
  refuse_if_renumbered(selection.opened, uid_validity);
  store_mark(session, named, mark, set);
}

std::vector<FetchedMail> fetch_mails(ImapSession& session, const Uids& uids, Fetch what) {
  std::vector<FetchedMail> mails;
  session.uid_fetch(uids, what, [&](FetchedMail mail) { mails.push_back(std::move(mail)); });
  std::ranges::stable_sort(mails, std::greater(), &FetchedMail::uid);
  return mails;
}

std::optional<std::string> fetch_raw_message_uid(ImapSession& session, std::string_view folder, uint32_t uid,
                                                 uint32_t uid_validity) {
  if (renumbered_since(session.examine(folder), uid_validity)) return std::nullopt;
  // No mail has this UID, and servers refuse to be asked for it.
  if (uid == 0) return std::nullopt;
  auto mails = fetch_mails(session, {uid}, Fetch::whole);
  if (mails.empty()) return std::nullopt;
  return std::move(mails.front().raw);
}

Uids find_uid_by_message_id(ImapSession& session, std::string_view folder,
                            const std::vector<std::string>& message_ids) {
  session.examine(folder);
  return find_uid_by_message_id(session, message_ids);
}

Uids find_uid_by_message_id(ImapSession& session, const std::vector<std::string>& message_ids) {
  Uids found;
  for (const std::string& id : mapped(message_ids, searchable_message_id)) {
    if (!id.empty()) append(found, session.uid_search("HEADER Message-ID " + quoted_string(id)));
  }
  return sorted_unique(std::move(found));
}

void refuse_if_renumbered(const OpenedFolder& opened, uint32_t uid_validity) {
  if (renumbered_since(opened, uid_validity)) {
    throw MailError(MailError::Kind::imap, std::string(renumbered_folder));
  }
}

IdleEnd wait_for_new_mail(ImapSession session, std::string_view folder, Duration longest,
                          const std::function<bool(const OpenedFolder&)>& came_before) {
  const OpenedFolder opened = open_for_idle(session, folder);
  if (came_before && came_before(opened)) return IdleEnd::new_mail;
  return session.idle(longest, opened.exists.value_or(0));
}

}  // namespace plivet::imap
