#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace plivet {

using namespace std::chrono_literals;

using Duration = std::chrono::milliseconds;
// Microseconds, so that the far dates that mail can carry do not overflow.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;
// What a wall clock shows.
using LocalTime = std::chrono::local_seconds;

int64_t unix_seconds(Instant instant);
Instant from_unix_seconds(int64_t seconds);

// "2026-03-29T01:30:00+00:00", with 3 or 6 decimals when the instant has a fraction of a second.
std::string to_rfc3339(Instant instant);
// "2026-03-29T01:30:00Z", the fraction dropped.
std::string to_rfc3339_z(Instant instant);
std::optional<Instant> parse_rfc3339(std::string_view text);

// With strftime's patterns, in English.
std::string format_time(const char* pattern, LocalTime time);
// The whole text must fit the pattern and name a real date.
std::optional<LocalTime> parse_time(const char* pattern, std::string_view text);

// Where the machine keeps its zones and says which of them is its own.
struct ZoneFiles {
  std::filesystem::path zones = "/usr/share/zoneinfo";
  std::filesystem::path localtime = "/etc/localtime";
  std::filesystem::path timezone = "/etc/timezone";
};

// The known zone that a value of TZ gives, by name or by file.
std::optional<std::string> zone_of_tz(std::string_view tz, const ZoneFiles& files = {});
// The one that TZ gives, else the one that the machine's files give.
std::optional<std::string> local_zone_name(std::optional<std::string_view> tz, const ZoneFiles& files = {});

class TimeZone {
 public:
  static TimeZone utc() { return TimeZone(nullptr); }
  static TimeZone named(std::string_view name);
  // The zone that TZ names, else the machine's.
  static TimeZone of_system();

  std::chrono::seconds offset_at(Instant instant) const;
  LocalTime to_local(Instant instant) const;
  // The earlier of the two when the clocks go back; nothing for a time that they skip.
  std::optional<Instant> to_instant(LocalTime time) const;
  // The later of the two when the clocks go back, else as to_instant.
  std::optional<Instant> to_later_instant(LocalTime time) const;

 private:
  // Which of the two passes of a time that comes twice when the clocks go back.
  enum class Pass { first, second };

  explicit TimeZone(const date::time_zone* zone) : zone_(zone) {}
  std::optional<Instant> instant_at(LocalTime time, Pass pass) const;
  const date::time_zone* zone_;
};

}  // namespace plivet
