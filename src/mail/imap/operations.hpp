#pragma once

#include "mail/imap/session.hpp"

// What takes several commands of a session. All throw MailError.
namespace plivet::imap {

// With `with_status`, each folder that can be opened also gets its counts, if the server gives them.
RemoteFolders list_folders_with_status(ImapSession& session, bool with_status);

// A refused subscription is not a failure.
void create_and_subscribe(ImapSession& session, std::string_view folder);

// Answers the number of mails moved: a UID that the folder no longer holds is left out. Refuses a server that
// can only move by expunging a whole folder. The UIDs go a chunk at a time, and when one fails those before
// it have moved: `moved` hears of each chunk that did, or of the part of it that did, with the UIDs of it
// that the folder no longer held.
// Given the UIDVALIDITY under which the UIDs were learnt, moves nothing if `from` has been renumbered since.
uint32_t move_messages(ImapSession& session, std::string_view from, const Uids& uids, std::string_view to,
                       const std::function<void(const Uids& moved, const Uids& gone)>& moved = nullptr,
                       uint32_t uid_validity = 0);

// Sets or clears a mark in the folder that is open for writing, 500 mails at a time.
void store_mark(ImapSession& session, const Uids& uids, Mark mark, bool set);
// The same in a folder that it opens and leaves. Without UIDs it sends nothing. Given the UIDVALIDITY under
// which the UIDs were learnt, marks nothing if the folder has been renumbered since.
void mark_in_folder(ImapSession& session, std::string_view folder, const Uids& uids, Mark mark, bool set,
                    uint32_t uid_validity = 0);

// Mails of the open folder, highest UID first.
std::vector<FetchedMail> fetch_mails(ImapSession& session, const Uids& uids, Fetch what);

// The whole mail, or nothing when the folder no longer holds it. The folder stays open, read-only. Given the
// UIDVALIDITY under which the UID was learnt, nothing too when the folder has been renumbered since: the UID
// may now name another mail.
std::optional<std::string> fetch_raw_message_uid(ImapSession& session, std::string_view folder, uint32_t uid,
                                                 uint32_t uid_validity = 0);

// The mails of a folder that bear one of these Message-IDs (with or without their angle brackets), ascending.
// The folder stays open, read-only.
Uids find_uid_by_message_id(ImapSession& session, std::string_view folder,
                            const std::vector<std::string>& message_ids);
// The same in the folder that is open, for a caller that has just opened it for what it answers.
Uids find_uid_by_message_id(ImapSession& session, const std::vector<std::string>& message_ids);

// The detail of the MailError that `move_messages`, `mark_in_folder` and `refuse_if_renumbered` throw when
// the folder was renumbered.
inline constexpr std::string_view renumbered_folder =
    "le serveur a renuméroté ce dossier : Plivet n'y a rien changé. Relève le compte, puis réessaie.";

// Fails, for the folder just opened, if UIDs learnt under `uid_validity` may now name other mails of it. A
// UIDVALIDITY of 0, given or opened, is one unknown, which refuses nothing.
void refuse_if_renumbered(const OpenedFolder& opened, uint32_t uid_validity);

// The detail of the MailError that `wait_for_new_mail` throws on a server without IDLE.
inline constexpr std::string_view idle_unsupported = "IDLE non pris en charge par ce serveur";

// Waits for mail to arrive in the folder. Ends the session. Mail that came before the session began gets no
// EXISTS: `came_before` is shown the folder as it opens, and when it answers true the wait ends with new
// mail. Only IDLE waits long: the server must answer the commands before it within a minute.
IdleEnd wait_for_new_mail(ImapSession session, std::string_view folder, Duration longest,
                          const std::function<bool(const OpenedFolder&)>& came_before = {});

}  // namespace plivet::imap
