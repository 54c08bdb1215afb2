#pragma once

#include "app/services/services.hpp"

namespace plivet::remote {

// What the user had before them when they wrote a message.
struct Written {
  // False for a message written before the news of the pending drafts reached the chat: an "ok" to
  // "je rédige…" is no agreement to what was then written.
  bool knows_drafts = true;
  // For such a message: whether other drafts were pending when those came, which its numbers may mean.
  bool drafts_replaced_others = true;
  // Whether the latest message of the chat that they had read came after the one that told of the pending
  // drafts. A bare "ok" agrees to what Plivet said last: after a filing or a point, it is no agreement to
  // send them.
  bool read_past_drafts = false;
  // The id of the chat's latest message that they had read, by which the numbers they give and the mail that
  // « range-le » means are read: the one that they answer, else the one before theirs. Nothing when Telegram
  // did not say.
  std::optional<int64_t> seen_up_to;
};

// Answers one message of the linked chat; a voice message has no text. The model decides what to do, in three
// calls at most. When it cannot be had, the message's keywords do.
void handle_message(const Services& services, const std::optional<std::string>& text, const Written& written);

}  // namespace plivet::remote
