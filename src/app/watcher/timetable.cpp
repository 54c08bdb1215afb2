#include "app/watcher/timetable.hpp"

#include <set>
#include <tuple>

#include "app/remote/chat.hpp"
#include "app/remote/digest.hpp"
#include "app/store/listing.hpp"
#include "app/store/reminders.hpp"
#include "app/store/settings.hpp"
#include "app/sync/passage.hpp"
#include "app/watcher/mail_check.hpp"
#include "app/watcher/toast.hpp"
#include "base/text.hpp"

namespace plivet::watcher {
namespace {

constexpr Duration tick_period = 1min;
constexpr const char* last_run_pattern = "%Y-%m-%dT%H:%M:%S";

// On one line, so that no mail can pass for a numbered entry of the chat.
void remind_of(const Services& services, const EmailMessage& mail) {
  const std::string subject = toast::subject_line(text::collapse_spaces(mail.subject));
  const std::string sender = text::collapse_spaces(mail.from.shown_name());
  best_effort("[rappel] notification impossible", [&] {
    services.platform.notifier.show(
        {.title = "Plivet · rappel", .body = fmt::format("{} — {}", subject, sender)});
  });
  try {
    remote::send_to_chat(services, remote::signed_text("rappel : « {} », {}.", subject, text::de(sender)));
  } catch (const std::exception& error) {
    log_line("[rappel] {}", error.what());
  }
}

// A reminder is marked sent once it has been shown, so that one whose mail could not be read is tried again
// at the next round. A stop between the two shows it once more at the next start; within a run, a mark that
// could not be written is tried again without showing it twice.
class DueReminders {
 public:
  explicit DueReminders(const Services& services) : services_(services) {}

  void fire_due() {
    const std::string now = format_time(reminder_time_pattern, services_.clock.local_now());
    bool told = false;
    for (const Reminder& reminder : store::list_reminders(services_.store)) {
      if (!reminder.sent && reminder.at <= now) best_effort([&] { told |= fire(reminder); });
    }
    if (told) sync::emit_inbox_updated(services_);
  }

 private:
  using Key = std::tuple<std::string, uint32_t, std::string>;

  // Answers whether the user was told, which a mail that has left the inbox does not call for.
  bool fire(const Reminder& reminder) {
    const Key key{reminder.account_id, reminder.uid, reminder.at};
    bool told = false;
    if (!awaiting_mark_.contains(key)) {
      const auto row = store::find_mail_row(services_.store, reminder.account_id, inbox_folder, reminder.uid);
      if (row) remind_of(services_, row->email);
      told = row.has_value();
      awaiting_mark_.insert(key);
    }
    // Written, or nothing left to mark if the user has moved or removed the reminder meanwhile.
    if (best_effort([&] { return store::mark_reminder_sent(services_.store, reminder); }).has_value())
      awaiting_mark_.erase(key);
    return told;
  }

  const Services& services_;
  std::set<Key> awaiting_mark_;  // dealt with, their mark still to be written
};

// The safety net under the watchers.
class PeriodicCheck {
 public:
  explicit PeriodicCheck(const Services& services) : services_(services), start_(services.clock.now()) {}

  void run_if_due(std::chrono::minutes period) {
    const Instant now = services_.clock.now();
    // A clock that was set back must not hold up the checks.
    const bool is_recent = last_check_ && *last_check_ <= now && now - *last_check_ < period;
    if (period == 0min || is_recent) return;
    // Nor make all that came since look older than the check before.
    check_mail(services_, std::min(std::exchange(last_check_, now).value_or(start_), now));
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

// Whether the clock was set back since the last pass, which must not then hold up the slots until the clock
// has caught up with it. The hour that the clocks go back shows its local times twice without that.
bool clock_set_back(const Services& services, LocalTime last_run) {
  const std::optional<Instant> then = services.clock.zone().to_instant(last_run);
  return then && *then > services.clock.now();
}

// The time kept is that of the pass, not of the slot, so one pass makes up for all the slots that were
// missed. Only this loop writes it, so what it last wrote stands, even where the write failed: the pass must
// not then run again at each round.
class PlannedPasses {
 public:
  explicit PlannedPasses(const Services& services) : services_(services) {}

  void run_if_due(const Schedule& schedule) {
    const LocalTime now = services_.clock.local_now();
    const auto last_run = remembered_ ? remembered_ : load_last_run(services_.store);
    if (!last_run) return note_run(now);
    if (clock_set_back(services_, *last_run)) {
      last_slot_run_ = last_slot_by(schedule, *last_run);
      return note_run(now);
    }
    auto slot = schedule.next_slot(*last_run);
    // The clock set back comes to it again.
    if (slot && slot == last_slot_run_) slot = schedule.next_slot(*slot);
    if (!slot || *slot > now) return;

    note_run(now);
    try {
      remote::digest(services_);
    } catch (const std::exception& error) {
      log_line("[passage] {}", error.what());
    }
  }

 private:
  void note_run(LocalTime time) {
    remembered_ = time;
    save_last_run(services_.store, time);
  }

  // The latest slot that a pass at that time made up for.
  static std::optional<LocalTime> last_slot_by(const Schedule& schedule, LocalTime time) {
    std::optional<LocalTime> last;
    for (auto slot = schedule.next_slot(time - std::chrono::weeks(1) - std::chrono::days(1));
         slot && *slot <= time; slot = schedule.next_slot(*slot)) {
      last = slot;
    }
    return last;
  }

  const Services& services_;
  std::optional<LocalTime> remembered_;
  // Not to run again when the clock is set back. Only that one: the slots before it run again so that a clock
  // that was ahead, and is put right, does not hold the passes up until it has caught up with the last one.
  std::optional<LocalTime> last_slot_run_;
};

}  // namespace

void reminders_loop(const Services& services) {
  DueReminders reminders(services);
  PeriodicCheck check(services);
  PlannedPasses passes(services);
  while (services.lifetime.sleep(tick_period)) {
    best_effort([&] { reminders.fire_due(); });
    const AssistantSettings settings = store::load_assistant_settings(services.store);
    check.run_if_due(std::chrono::minutes(settings.auto_check_minutes));
    // A slot must not be used up by a program that is ending.
    if (settings.schedule_enabled && !services.lifetime.expired()) passes.run_if_due(settings.schedule);
  }
}

}  // namespace plivet::watcher
