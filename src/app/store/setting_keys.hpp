#pragma once

#include <string>
#include <string_view>

// Every key of the `settings` table, with the type of its value.
namespace plivet::store::keys {

// A key that each account has its own of: `keys::sent_folder(account_id)`.
struct PerAccount {
  std::string_view prefix;
  std::string operator()(std::string_view account_id) const { return std::string(prefix).append(account_id); }
};

inline constexpr std::string_view account_colors = "accounts.colors";                     // map of texts
inline constexpr std::string_view account_order = "accounts.order";                       // list of ids
inline constexpr std::string_view wanted_agents = "agents.wanted";                        // list of ids
inline constexpr std::string_view ai_paused_until = "ai.paused_until";                    // Unix milliseconds
inline constexpr std::string_view ai_paused_provider = "ai.paused_provider";              // provider id
inline constexpr std::string_view assistant = "assistant";                                // AssistantSettings
inline constexpr std::string_view last_digest = "assistant.last_digest";                  // text, UTC
inline constexpr std::string_view last_digest_mails = "assistant.last_digest_mails";      // list of MailRef
inline constexpr std::string_view last_run = "assistant.last_run";                        // text, local time
inline constexpr std::string_view namings = "assistant.namings";                          // list of Naming
inline constexpr std::string_view numberings = "assistant.numberings";                    // list of Numbering
inline constexpr std::string_view code_mode_announced = "codemode.announced";             // flag
inline constexpr std::string_view important_folder = "folders.default_important";         // id
inline constexpr std::string_view move_to_server = "folders.move_to_server";              // flag
inline constexpr std::string_view respect_gmail_filters = "gmail.respect_filters";        // flag
inline constexpr std::string_view labels_recheck = "labels.recheck";                      // counter
inline constexpr std::string_view agents_may_send = "mcp.allow_send";                     // flag
inline constexpr std::string_view ai_failures_forgotten = "migration.ai_failures_quota";  // flag
inline constexpr std::string_view tray_noticed = "tray.noticed";                          // flag
inline constexpr std::string_view writing = "writing";                                    // WritingSettings

inline constexpr PerAccount ai_failures{"ai_failures."};    // map from UID to count
inline constexpr PerAccount ai_owed{"ai_owed."};            // list of UIDs
inline constexpr PerAccount folder_hints{"folder_hints."};  // Hints
inline constexpr PerAccount gmail_unskip{"gmail.unskip."};  // UID validity and highest UID examined
inline constexpr PerAccount labels_done{"labels.done."};    // the value of labels_recheck last handled
inline constexpr PerAccount links_read{"links.read."};      // Unix seconds
inline constexpr PerAccount whole_hits{"search.whole."};    // map from search label to the UIDs kept whole
inline constexpr PerAccount sent_folder{"sent_folder."};    // server path
inline constexpr PerAccount plain_signature{"signature."};  // text
inline constexpr PerAccount rename_pending{"rename.pending."};  // list of PendingRename
inline constexpr PerAccount signature{"signature_v2."};         // SignatureSettings
inline constexpr PerAccount undo_pending{"undo.pending."};      // list of filing::PendingUndo
// Followed by any key: the values that no longer read under it, as texts, kept when they were replaced.
inline constexpr PerAccount unreadable{"unreadable."};

}  // namespace plivet::store::keys
