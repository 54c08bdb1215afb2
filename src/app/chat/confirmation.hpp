#pragma once

#include "app/chat/records.hpp"
#include "app/services/services.hpp"

namespace plivet::chat {

// Its summary gives the model's reason on one line, then what the call would really do.
PendingAction pending_action(const Services& services, const std::string& tool, const json::Raw& arguments,
                             const std::optional<std::string>& why);

// With the user's agreement added, for the tools that ask for it.
json::Raw approved_arguments(const PendingAction& action);

// False for a draft or a preview.
bool sends_mail(std::string_view tool, const json::Raw& arguments);

}  // namespace plivet::chat
