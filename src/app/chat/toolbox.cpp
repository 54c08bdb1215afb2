#include "app/chat/toolbox.hpp"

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

struct Hints {
  bool read_only = false;  // also said of drafting a reply, which stores the draft
  bool idempotent = false;
};
PLIVET_RECORD(Hints, (read_only, key("readOnlyHint")), (idempotent, key("idempotentHint")))

struct CatalogueEntry {
  std::string name;
  std::string title;
  std::string description;
  json::Raw schema;
  Hints annotations;
};
PLIVET_RECORD(CatalogueEntry, name, title, description, (schema, key("inputSchema")), annotations)

const std::vector<CatalogueEntry>& offered_tools() {
  static const auto tools = filtered(json::read<std::vector<CatalogueEntry>>(mcp::tool_catalogue().text),
                                     [](const CatalogueEntry& entry) { return is_offered(entry.name); });
  return tools;
}

const CatalogueEntry& entry_of(std::string_view tool) {
  const CatalogueEntry* entry = find_by(offered_tools(), &CatalogueEntry::name, tool);
  if (!entry) fail("action inconnue");
  return *entry;
}

}  // namespace

bool is_offered(std::string_view tool) {
  return contains(direct_tools, tool) || needs_confirmation(tool);
}

bool needs_confirmation(std::string_view tool) {
  return contains(confirmed_tools, tool);
}

std::string tool_list() {
  std::string lines;
  for (const CatalogueEntry& tool : offered_tools()) {
    const char* mark = needs_confirmation(tool.name) ? " [l'utilisateur confirmera dans l'application]" : "";
    lines +=
        fmt::format("- {}{} : {}\n  Paramètres : {}\n", tool.name, mark, tool.description, tool.schema.text);
  }
  return lines;
}

std::string tool_label(std::string_view tool) {
  return entry_of(tool).title;
}

ToolResult run_tool(const Services& services, std::string_view tool, const json::Raw& arguments) {
  const Hints hints = entry_of(tool).annotations;
  ToolResult result = mcp::call_tool(services, tool, arguments);
  if (!hints.read_only || !hints.idempotent) services.emit("store-changed");
  return result;
}

}  // namespace plivet::chat
