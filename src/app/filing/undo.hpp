#pragma once

#include "app/services/services.hpp"
#include "mail/imap/syntax.hpp"

namespace plivet::filing {

// A mail to take back. A move changes its UID, so it is found by its Message-ID.
struct Undone {
  std::string message_id;
  uint32_t uid = 0;  // the one it had before the move

  bool operator==(const Undone&) const = default;
};
PLIVET_RECORD(Undone, message_id, uid)

// Moves these mails from `folder` back to `to` (by default the inbox), with all that was known of them.
// Answers how many it found.
uint32_t undo_move(const Services& services, std::string_view account_id, std::string_view folder,
                   const std::vector<Undone>& mails, const std::optional<std::string>& to);

// An undo that may have moved its mails on the server without bringing what was known of them along. It is
// written down before the move and struck off once all is stored.
struct PendingUndo {
  std::string folder;  // where the mails were to be taken from
  std::string target;
  uint32_t found = 0;  // how many of `mails` were found there
  std::vector<Undone> mails;
  Uids uids;  // theirs in `folder`, for its stored copy; a note written before they were kept has none
  // The target's UIDVALIDITY as stored when the note was written, to which the mails' former UIDs belong.
  std::optional<uint32_t> uid_validity;
  // The UIDVALIDITY of `folder` under which `uids` were learnt; an older note has none.
  std::optional<uint32_t> folder_uid_validity;

  bool operator==(const PendingUndo&) const = default;
};
PLIVET_RECORD(PendingUndo, folder, target, found, mails, (uids, defaulted), (uid_validity, omit_absent),
              (folder_uid_validity, omit_absent))

// Moves these mails from `undo.folder` to its target, bringing along all that was known of those that
// `undo.mails` names, and answers how many were moved. Among the mails, `undo.found` counts those named,
// whose UIDs are `undo.uids`. Moves nothing if the folder has been renumbered since its last synchronisation.
uint32_t move_back(const Services& services, std::string_view account_id, const PendingUndo& undo,
                   const Uids& uids);

// Finishes the undos that a stopped process or a lost connection left half done.
void finish_interrupted_undos(const Services& services);

}  // namespace plivet::filing
