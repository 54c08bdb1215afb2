#include "app/chat/toolbox.hpp"

#include "app/tools/tool.hpp"
#include "base/lists.hpp"

namespace plivet::chat {
namespace {

constexpr std::string_view direct_tools[] = {
    "plivet_list_accounts",        "plivet_inbox_overview", "plivet_list_messages",
    "plivet_search_messages",      "plivet_get_message",    "plivet_move_message",
    "plivet_mark_handled",         "plivet_list_scheduled", "plivet_cancel_scheduled",
    "plivet_list_folders",         "plivet_create_folder",  "plivet_rename_folder",
    "plivet_move_folder_contents", "plivet_list_rules",     "plivet_create_rule",
    "plivet_update_rule",          "plivet_sync",           "plivet_draft_reply",
    "plivet_list_server_folders",  "plivet_search_server",  "plivet_read_server_message",
    "plivet_list_server_messages", "plivet_audit_mailbox",  "plivet_get_settings",
};

constexpr std::string_view confirmed_tools[] = {
    "plivet_send_reply",           "plivet_write_email",
    "plivet_move_server_messages", "plivet_move_server_folder_contents",
    "plivet_create_server_folder", "plivet_rename_server_folder",
    "plivet_remove_server_folder", "plivet_remove_folder",
    "plivet_remove_rule",          "plivet_update_settings",
};

}  // namespace

bool is_offered(std::string_view tool) {
  return contains(direct_tools, tool) || needs_confirmation(tool);
}

bool needs_confirmation(std::string_view tool) {
  return contains(confirmed_tools, tool);
}

std::string tool_list() {
  std::string lines;
  for (const tools::Tool& tool : tools::all_tools()) {
    const tools::Label& label = tool.label;
    if (!is_offered(label.name)) continue;
    const char* mark = needs_confirmation(label.name) ? " [l'utilisateur confirmera dans l'application]" : "";
    lines += fmt::format("- {}{} : {}\n  Paramètres : {}\n", label.name, mark, label.description,
                         tool.schema.written().text);
  }
  return lines;
}

std::string tool_label(std::string_view tool) {
  return std::string(tools::named_tool(tool).label.title);
}

ToolResult run_tool(const Services& services, std::string_view tool, const json::Raw& arguments) {
  ToolResult result = mcp::call_tool(services, tool, arguments);
  // A call refused before the tool acted has changed nothing for the page to read again.
  if (result.started && !tools::named_tool(tool).label.only_looks()) services.emit("store-changed");
  return result;
}

}  // namespace plivet::chat
