#pragma once

#include "app/services/services.hpp"
#include "mail/imap/syntax.hpp"

namespace plivet::filing {

// The server folder that received mail: what to tell the user, and where `undo_move` finds it again.
struct FolderRef {
  std::string name;
  std::string path;
};
PLIVET_RECORD(FolderRef, name, path)

// A notification, a numbered list or a list shown before the last passage can name a mail that has left the
// folder since, and the server then moves nothing without a word: this fails when none of the mails moved.
void require_some_moved(uint32_t moved, const Uids& uids);

// Fails when none of the mails is still in `from`.
FolderRef move_to_trash(const Services& services, std::string_view account_id, const Uids& uids,
                        std::string_view from);

// The same from the inbox, unless a folder is named.
FolderRef trash_messages(const Services& services, std::string_view account_id, const Uids& uids,
                         const std::optional<std::string>& folder);

// Moves inbox mail to the folder at `path`, or else to a new one named `create`, and, unless it is a bin,
// Sent or Drafts, remembers that this is where its senders' mail goes. Fails when none of the mails is still
// in the inbox.
FolderRef file_messages(const Services& services, std::string_view account_id, const Uids& uids,
                        const std::optional<std::string>& path, const std::optional<std::string>& create);

}  // namespace plivet::filing
