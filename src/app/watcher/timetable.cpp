#include "app/watcher/timetable.hpp"

#include "app/remote/chat.hpp"
#include "app/remote/digest.hpp"
#include "app/store/listing.hpp"
#include "app/store/reminders.hpp"
#include "app/store/settings.hpp"
#include "app/watcher/mail_check.hpp"
#include "app/watcher/toast.hpp"

namespace plivet::watcher {
namespace {

constexpr Duration tick_period = 1min;
constexpr const char* last_run_pattern = "%Y-%m-%dT%H:%M:%S";

void remind_of(const Services& services, const EmailMessage& mail) {
  const std::string subject = toast::subject_line(mail.subject);
  const std::string sender = mail.from.name.value_or(mail.from.email);
  best_effort("[rappel] notification impossible", [&] {
    services.platform.notifier.show(
        {.title = "Plivet · rappel", .body = fmt::format("{} — {}", subject, sender)});
  });
  try {
    remote::send_to_chat(services, remote::signed_text("rappel : « {} », de {}.", subject, sender));
  } catch (const std::exception& error) {
    log_line("[rappel] {}", error.what());
  }
}

// Answers whether the user was told, which a mail that has left the inbox does not call for.
bool fire(const Services& services, const Reminder& reminder) {
  Store& store = services.store;
  // If the mark cannot be written, a reminder shown twice is better than one never shown.
  if (!best_effort([&] { return store::mark_reminder_sent(store, reminder); }).value_or(true)) return false;
  const auto row = store::find_mail_row(store, reminder.account_id, inbox_folder, reminder.uid);
  if (row) remind_of(services, row->email);
  return row.has_value();
}

void fire_due_reminders(const Services& services) {
  const std::string now = format_time(reminder_time_pattern, services.clock.local_now());
  bool told = false;
  for (const Reminder& reminder : store::list_reminders(services.store)) {
    if (!reminder.sent && reminder.at <= now) best_effort([&] { told |= fire(services, reminder); });
  }
  if (told) toast::emit_inbox_updated(services);
}

// The safety net under the watchers.
class PeriodicCheck {
 public:
  explicit PeriodicCheck(const Services& services) : services_(services), start_(services.clock.now()) {}

  void run_if_due(std::chrono::minutes period) {
    const Instant now = services_.clock.now();
    // A clock that was set back must not hold up the checks.
    const bool is_recent = last_check_ && *last_check_ <= now && now - *last_check_ < period;
    if (period == 0min || is_recent) return;
    check_mail(services_, std::exchange(last_check_, now).value_or(start_));
  }

 private:
  const Services& services_;
  const Instant start_;
  std::optional<Instant> last_check_;
};

std::optional<LocalTime> load_last_run(Store& store) {
  const auto stored = store::get_text_setting(store, store::keys::last_run);
  // It may have a fraction of a second.
  return stored ? parse_time(last_run_pattern, stored->substr(0, stored->find('.'))) : std::nullopt;
}

void save_last_run(Store& store, LocalTime time) {
  best_effort([&] { store::set_setting(store, store::keys::last_run, format_time(last_run_pattern, time)); });
}

// The time kept is that of the pass, not of the slot, so one pass makes up for all the slots that were
// missed.
void run_pass_if_due(const Services& services, const Schedule& schedule) {
  const LocalTime now = services.clock.local_now();
  const auto last_run = load_last_run(services.store);
  if (!last_run) return save_last_run(services.store, now);
  const auto slot = schedule.next_slot(*last_run);
  if (!slot || *slot > now) return;

  save_last_run(services.store, now);
  try {
    remote::digest(services);
  } catch (const std::exception& error) {
    log_line("[passage] {}", error.what());
  }
}

}  // namespace

void reminders_loop(const Services& services) {
  PeriodicCheck check(services);
  while (services.lifetime.sleep(tick_period)) {
    best_effort([&] { fire_due_reminders(services); });
    const AssistantSettings settings = store::load_assistant_settings(services.store);
    check.run_if_due(std::chrono::minutes(settings.auto_check_minutes));
    // A slot must not be used up by a program that is ending.
    if (settings.schedule_enabled && !services.lifetime.expired())
      run_pass_if_due(services, settings.schedule);
  }
}

}  // namespace plivet::watcher
