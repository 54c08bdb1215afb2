#include "app/bridge/command_table.hpp"
#include "app/mailbox/listings.hpp"
#include "app/mailbox/marks.hpp"
#include "app/mailbox/search.hpp"
#include "app/mailbox/server_folders.hpp"
#include "app/store/listing.hpp"

namespace plivet::bridge {

Commands mailbox_commands() {
  return {
      command("list_messages", Async, mailbox::list_messages, "accountId", "limit"),
      command("list_sent", Async, mailbox::list_sent, "accountId", "limit"),
      command("cached_server_folder", Sync, store::list_mail_rows, "accountId", "path", "limit"),
      command("open_server_folder", Async, mailbox::open_server_folder, "accountId", "path", "limit"),
      command("search_server", Async, mailbox::search_server_messages, "accountId", "folder", "query",
              "limit"),

      command("mark_seen", Async, mailbox::mark_seen, "accountId", "folder", "uid", "seen"),
      command("mark_seen_many", Async, mailbox::mark_seen_many, "accountId", "folder", "uids", "seen"),
      command("mark_flagged", Async, mailbox::mark_flagged, "accountId", "folder", "uid", "flagged"),

      command("refresh_server_folders", Async, mailbox::fetch_server_folders, "accountId"),
      command("create_server_folder", Async, mailbox::create_remote_folder, "accountId", "parent", "name"),
      command("rename_server_folder", Async, mailbox::rename_in_place, "accountId", "path", "name"),
      command("delete_server_folder", Async, mailbox::delete_remote_folder, "accountId", "path"),
  };
}

}  // namespace plivet::bridge
