#pragma once

#include "app/scheduled/job.hpp"
#include "app/store/scheduled_sends.hpp"

// The functions that schedule answer a confirmation for the user, and store nothing if they fail.
namespace plivet::scheduled {

// Emits no event.
std::string schedule_job(const Services& services, Instant send_at, const Job& job, store::Planner planner);

std::string schedule_mail(const Services& services, Compose mail, const compose::OptionalText& send_at);

// For the reply composer, which names its mail by `message_id` too (app/compose/composer_mail.hpp).
std::string schedule_reply(const Services& services, const std::string& account_id, uint32_t uid,
                           const std::string& body, const compose::OptionalText& ai_draft,
                           const compose::OptionalText& instruction, std::optional<bool> reply_all,
                           const std::optional<std::vector<FileIn>>& files,
                           const compose::OptionalText& folder, std::optional<bool> signature,
                           const compose::OptionalText& send_at, const compose::OptionalTexts& cc,
                           const compose::OptionalTexts& bcc, const compose::MessageId& message_id = {});

// Fails on a mail that has left or is leaving.
void cancel_scheduled(const Services& services, int64_t id);

// Tells the page to reload the list.
void emit_changed(const Services& services);

}  // namespace plivet::scheduled
