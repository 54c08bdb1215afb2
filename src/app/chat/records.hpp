#pragma once

#include "base/json.hpp"

namespace plivet {

// Any role but "assistant" is the user's.
struct ChatTurn {
  std::string role;
  std::string content;
};
PLIVET_RECORD(ChatTurn, role, content)

// One run of a tool.
struct ChatStep {
  std::string tool;
  std::string label;
  bool ok = false;
  bool sends = false;  // it was asked to send a mail, not to draft or preview one
};
PLIVET_RECORD(ChatStep, tool, label, ok)

// A folder whose mails a call names by UID, and the numbering under which those UIDs were learnt.
struct NumberedFolder {
  std::string account_id;
  std::string folder;
  uint32_t uid_validity = 0;
};
PLIVET_RECORD(NumberedFolder, account_id, folder, uid_validity)

// A call that waits for the user's decision.
struct PendingAction {
  std::string tool;
  json::Raw arguments;
  std::string summary;
  std::vector<NumberedFolder> numbered_folders;
};
PLIVET_RECORD(PendingAction, tool, arguments, summary, (numbered_folders, defaulted))

// Has either a reply or a pending action.
struct ChatResponse {
  std::optional<std::string> reply;
  std::vector<ChatStep> steps;  // of this call only
  std::optional<PendingAction> pending;
  std::vector<ChatTurn> history;
};
PLIVET_RECORD(ChatResponse, reply, steps, pending, history)

}  // namespace plivet
