#include "app/bridge/command_table.hpp"
#include "app/filing/bins.hpp"
#include "app/filing/filing.hpp"
#include "app/filing/hints.hpp"
#include "app/filing/suggestions.hpp"
#include "app/filing/undo.hpp"

namespace plivet::bridge {

Commands filing_commands() {
  return {
      command("trash_messages", Async, filing::trash_messages, "accountId", "uids", "folder"),
      command("file_messages", Async, filing::file_messages, "accountId", "uids", "path", "create"),
      command("undo_move", Async, filing::undo_move, "accountId", "folder", "mails", "to"),
      command("learn_filing", Async, filing::learn_filing, "accountId"),
      command("suggest_filing", Async, filing::suggest_filing, "accountId", "uids"),
      command("bin_status", Async, filing::bin_status, "accountId", "role"),
      command("empty_bin", Async, filing::empty_bin, "accountId", "role", "maxUid", "uidValidity"),
      command("restore_to_inbox", Async, filing::restore_to_inbox, "accountId", "role", "uids"),
  };
}

}  // namespace plivet::bridge
