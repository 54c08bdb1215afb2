#pragma once

#include "core/schedule.hpp"

namespace plivet {

struct AssistantSettings {
  // When off, the language model sorts at every synchronisation instead of at planned times.
  bool schedule_enabled = false;
  Schedule schedule;
  std::string provider_id = "openrouter_free";
  std::optional<std::string> fallback_provider_id;
  uint32_t auto_check_minutes = 10;  // 0 turns the background check off
  bool notify_important = true;
  std::optional<int64_t> telegram_chat;

  bool operator==(const AssistantSettings&) const = default;
};
PLIVET_RECORD(AssistantSettings, schedule_enabled, schedule, provider_id, fallback_provider_id,
              (auto_check_minutes, defaulted), (notify_important, defaulted), telegram_chat)

}  // namespace plivet
