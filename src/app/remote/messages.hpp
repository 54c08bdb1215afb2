#pragma once

#include "app/services/services.hpp"

namespace plivet::remote {

// Answers one message of the linked chat; a voice message has no text. The model decides what to do, in three
// calls at most. When it cannot be had, the message's keywords do.
void handle_message(const Services& services, const std::optional<std::string>& text);

}  // namespace plivet::remote
