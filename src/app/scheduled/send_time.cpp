#include "app/scheduled/send_time.hpp"

#include <array>

#include "base/error.hpp"
#include "base/text.hpp"

namespace plivet::scheduled {
namespace {

// A time that has only just passed means "now".
constexpr auto grace = 60s;
constexpr std::chrono::days horizon{60};

constexpr std::array weekdays{"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
constexpr std::array months{"janvier", "février", "mars",      "avril",   "mai",      "juin",
                            "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// In the hour that the clocks go back, a time already gone in the first pass means the one still to come.
std::optional<Instant> read_time(std::string_view written, const TimeZone& zone, Instant earliest) {
  if (auto instant = parse_rfc3339(written)) return instant;
  for (const char* pattern : {"%Y-%m-%dT%H:%M:%S", "%Y-%m-%dT%H:%M", "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M"}) {
    auto local = parse_time(pattern, written);
    if (!local) continue;
    auto instant = zone.to_instant(*local);
    return instant && *instant < earliest ? zone.to_later_instant(*local) : instant;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Instant> parse_send_time(const std::optional<std::string>& send_at,
                                       std::optional<uint32_t> in_minutes, const Clock& clock) {
  const Instant now = clock.now();
  std::optional<Instant> time;
  if (auto written = text::non_blank(send_at)) {
    time = read_time(*written, clock.zone(), now - grace);
    if (!time) {
      fail(
          "Heure d'envoi illisible : « {} ». Écris-la comme 2026-11-06T17:30 (heure de l'ordinateur), ou "
          "donne in_minutes.",
          *written);
    }
  } else if (in_minutes) {
    time = now + std::chrono::minutes(*in_minutes);
  } else {
    return std::nullopt;
  }

  if (*time < now - grace) {
    fail("Cette heure est déjà passée ({}). Choisis un moment à venir.",
         french_datetime(clock.zone().to_local(*time)));
  }
  if (*time > now + horizon)
    fail("C'est plus de {} jours à l'avance : choisis une date plus proche.", horizon.count());
  return std::max(*time, now);
}

std::string french_datetime(LocalTime time) {
  auto day = std::chrono::floor<std::chrono::days>(time);
  std::chrono::year_month_day date(day);
  return fmt::format("{} {} {} à {}", weekdays.at(std::chrono::weekday(day).c_encoding()),
                     static_cast<unsigned>(date.day()), months.at(static_cast<unsigned>(date.month()) - 1),
                     format_time("%H:%M", time));
}

}  // namespace plivet::scheduled
