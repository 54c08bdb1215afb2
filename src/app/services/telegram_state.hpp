#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "base/deadline.hpp"
#include "base/tasks.hpp"

namespace plivet {

struct TelegramState {
  // What the relay knows the quick pairing by, from `telegram_quick_start` until the relay has answered.
  Guarded<std::optional<std::string>> pairing_code;
  // The start parameter that a manual linking waits for.
  Guarded<std::optional<std::string>> start_code;
  // The lifetime of whoever reads the bot's messages: a linking, or the polling loop. Telegram serves only
  // one reader, so a new one ends the one before.
  Guarded<std::optional<Deadline>> reader;
  // Of Plivet's latest message to the linked chat.
  std::atomic<int64_t> last_sent_id = 0;
  // How many of its messages Telegram took without saying which id they have.
  std::atomic<int64_t> unplaced_sends = 0;
  // Of Plivet's latest message to the linked chat when the pending Telegram drafts last changed, or the
  // highest id while none of its messages since is known to have come after their news. It outlives
  // the polling loop, which starts again after a linking that failed, while those drafts are still pending.
  std::atomic<int64_t> drafts_told_in = 0;
  // Whether drafts were pending when they last changed.
  std::atomic<bool> drafts_replaced_others = false;
  // Runs the polling loop, which starts and ends with the link rather than with the program.
  TaskPool polling;
};

}  // namespace plivet
