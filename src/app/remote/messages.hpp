#pragma once

#include "app/services/services.hpp"

namespace plivet::remote {

// Answers one message of the linked chat; a voice message has no text. The model decides what to do, in three
// calls at most. When it cannot be had, the message's keywords do.
//
// `knows_drafts` is false for a message written before the news of the pending drafts reached the chat: an
// "ok" to "je rédige…" is no agreement to what was then written.
void handle_message(const Services& services, const std::optional<std::string>& text, bool knows_drafts);

}  // namespace plivet::remote
