#pragma once

#include "base/json.hpp"
#include "base/time.hpp"

namespace plivet {

struct TimeOfDay {
  std::chrono::nanoseconds since_midnight{};

  // "8:30", "08:30:00" or "08:30:00.25".
  static std::optional<TimeOfDay> parse(std::string_view text);
  // "08:30:00", with 3, 6 or 9 decimals when there is a fraction of a second.
  std::string text() const;

  auto operator<=>(const TimeOfDay&) const = default;
};

using Weekday = std::chrono::weekday;

// An English name, whole or cut to three letters, in any case.
std::optional<Weekday> parse_weekday(std::string_view name);
// "Mon"
std::string_view weekday_name(Weekday day);

// When the planned passes run, in local time.
struct Schedule {
  std::vector<TimeOfDay> slots{{8h}, {12h + 30min}, {18h}};
  // None means every day.
  std::vector<Weekday> days{std::chrono::Monday, std::chrono::Tuesday, std::chrono::Wednesday,
                            std::chrono::Thursday, std::chrono::Friday};

  // The first one strictly after that time; nothing if there are no slots.
  std::optional<LocalTime> next_slot(LocalTime after) const;

  bool operator==(const Schedule&) const = default;
};
PLIVET_RECORD(Schedule, slots, days)

}  // namespace plivet

template <>
struct plivet::json::Codec<plivet::TimeOfDay> {
  static void write(Writer& writer, TimeOfDay time) { writer.string(time.text()); }
  static TimeOfDay read(Node node);
};

template <>
struct plivet::json::Codec<plivet::Weekday> {
  static void write(Writer& writer, Weekday day) { writer.string(weekday_name(day)); }
  static Weekday read(Node node);
};
