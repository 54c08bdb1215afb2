#include "core/schedule.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet {
namespace {

constexpr std::size_t fraction_digits = 9;
constexpr std::size_t short_name_length = 3;
// In the order of Weekday::c_encoding.
constexpr std::array<std::string_view, 7> day_names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                    "Thursday", "Friday", "Saturday"};

std::optional<unsigned> clock_field(std::string_view digits, unsigned highest) {
  std::optional<unsigned> value = text::parse_integer<unsigned>(digits);
  return digits.size() <= 2 && value <= highest ? value : std::nullopt;
}

std::optional<std::chrono::nanoseconds> fraction_of_second(std::string_view digits) {
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), text::is_ascii_digit)) return std::nullopt;
  std::string nanoseconds(digits);
  nanoseconds.resize(fraction_digits, '0');
  return std::chrono::nanoseconds(std::stol(nanoseconds));
}

}  // namespace

std::optional<TimeOfDay> TimeOfDay::parse(std::string_view written) {
  auto with_fraction = text::split_first(written, ".");
  std::vector<std::string_view> fields = text::split(with_fraction ? with_fraction->first : written, ":");
  if (fields.size() == 2 && !with_fraction) fields.emplace_back("0");
  if (fields.size() != 3) return std::nullopt;

  auto hours = clock_field(fields[0], 23);
  auto minutes = clock_field(fields[1], 59);
  auto seconds = clock_field(fields[2], 60);
  auto fraction = fraction_of_second(with_fraction ? with_fraction->second : "0");
  if (!hours || !minutes || !seconds || !fraction) return std::nullopt;
  // A leap second stays inside its minute.
  return TimeOfDay{*hours * 1h + *minutes * 1min + std::min(*seconds, 59u) * 1s + *fraction};
}

std::string TimeOfDay::text() const {
  std::chrono::hh_mm_ss clock(since_midnight);
  std::string written = fmt::format("{:02}:{:02}:{:02}", clock.hours().count(), clock.minutes().count(),
                                    clock.seconds().count());
  if (clock.subseconds() == 0ns) return written;
  written += fmt::format(".{:09}", clock.subseconds().count());
  while (written.ends_with("000")) written.resize(written.size() - 3);
  return written;
}

std::optional<Weekday> parse_weekday(std::string_view name) {
  for (unsigned day = 0; day < day_names.size(); ++day) {
    if (text::equals_ignore_ascii_case(name, day_names[day]) ||
        text::equals_ignore_ascii_case(name, weekday_name(Weekday(day)))) {
      return Weekday(day);
    }
  }
  return std::nullopt;
}

std::string_view weekday_name(Weekday day) {
  return day_names[day.c_encoding()].substr(0, short_name_length);
}

std::optional<LocalTime> Schedule::next_slot(LocalTime after) const {
  std::vector<TimeOfDay> times = slots;
  std::ranges::sort(times);
  const auto first_day = std::chrono::floor<std::chrono::days>(after);
  for (auto day = first_day; day <= first_day + std::chrono::weeks(1); day += std::chrono::days(1)) {
    if (!days.empty() && !contains(days, Weekday(day))) continue;
    for (TimeOfDay time : times) {
      const LocalTime slot = day + std::chrono::ceil<std::chrono::seconds>(time.since_midnight);
      if (slot > after) return slot;
    }
  }
  return std::nullopt;
}

TimeOfDay json::Codec<TimeOfDay>::read(Node node) {
  std::optional<TimeOfDay> time = TimeOfDay::parse(node.string());
  if (!time) throw ReadError(fmt::format("invalid value: {}, expected a time of day", node.text()));
  return *time;
}

Weekday json::Codec<Weekday>::read(Node node) {
  std::optional<Weekday> day = parse_weekday(node.string());
  if (!day) throw ReadError("short or long weekday names expected");
  return *day;
}

}  // namespace plivet
