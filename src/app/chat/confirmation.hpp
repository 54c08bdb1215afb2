#pragma once

#include "app/chat/records.hpp"
#include "app/services/services.hpp"

namespace plivet::chat {

// Its summary gives the model's reason on one line, then what the call would really do.
PendingAction pending_action(const Services& services, const std::string& tool, const json::Raw& arguments,
                             const std::optional<std::string>& why);

// With the user's agreement added, for the tools that ask for it.
json::Raw approved_arguments(const PendingAction& action);

// Fails, having done nothing, when the server has renumbered a folder whose mails the action names by UID
// since it was proposed: those UIDs may now name other mails.
void require_same_mails(const Services& services, const PendingAction& action);

// False for a draft or a preview.
bool sends_mail(std::string_view tool, const json::Raw& arguments);

}  // namespace plivet::chat
