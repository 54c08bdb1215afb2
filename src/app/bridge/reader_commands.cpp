#include "app/bridge/command_table.hpp"
#include "app/reader/message_content.hpp"
#include "app/reader/saving.hpp"

namespace plivet::bridge {

Commands reader_commands() {
  return {
      command("message_content", Async, reader::message_content, "accountId", "folder", "uid", "images"),
      command("save_attachment", Async, reader::save_attachment, "accountId", "folder", "uid", "part",
              "open"),
  };
}

}  // namespace plivet::bridge
