#include "base/time.hpp"

#include <date/tz.h>
#include <sys/stat.h>

#include <mutex>
#include <sstream>
#include <tuple>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/text.hpp"

namespace plivet {
namespace {

namespace chrono = std::chrono;

date::local_seconds to_library(LocalTime time) {
  return date::local_seconds(time.time_since_epoch());
}

std::string date_and_time(Instant instant) {
  chrono::sys_days day = chrono::floor<chrono::days>(instant);
  chrono::year_month_day date(day);
  chrono::hh_mm_ss time(instant - day);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", int(date.year()), unsigned(date.month()),
                     unsigned(date.day()), time.hours().count(), time.minutes().count(),
                     time.seconds().count());
}

// Whether the text is laid out as the shape, in which 0 stands for any digit.
bool has_shape(std::string_view text, std::string_view shape) {
  return std::ranges::equal(
      text, shape, [](char c, char wanted) { return wanted == '0' ? text::is_ascii_digit(c) : c == wanted; });
}

int digits_at(std::string_view text, std::size_t position, std::size_t count = 2) {
  return text::parse_integer<int>(text.substr(position, count)).value_or(0);
}

// Takes ".123" off the front of the text.
chrono::microseconds take_fraction(std::string_view& text) {
  if (!has_shape(text.substr(0, 2), ".0")) return {};
  std::size_t end = std::min(text.find_first_not_of("0123456789", 1), text.size());
  std::string digits(text.substr(1, end - 1));
  text.remove_prefix(end);
  digits.resize(6, '0');
  return chrono::microseconds(digits_at(digits, 0, 6));
}

std::optional<chrono::minutes> parse_offset(std::string_view text) {
  if (text == "Z" || text == "z") return 0min;
  if (auto after_minus_sign = text::strip_prefix(text, "−"))
    return parse_offset(std::string("-").append(*after_minus_sign));
  if (!has_shape(text, "+00:00") && !has_shape(text, "-00:00")) return std::nullopt;
  chrono::hours hours(digits_at(text, 1));
  chrono::minutes minutes(digits_at(text, 4));
  if (hours > 23h || minutes > 59min) return std::nullopt;
  return (hours + minutes) * (text[0] == '-' ? -1 : 1);
}

// The zone folder's posix/ and right/ hold the same zones again under the same names.
std::optional<std::string> known_zone(const fs::path& relative) {
  fs::path name = relative.lexically_normal();
  if (name.empty() || *name.begin() == "..") return std::nullopt;
  if (*name.begin() == "posix" || *name.begin() == "right") name = name.lexically_relative(*name.begin());
  std::string text = name.generic_string();
  if (!best_effort([&] { return date::locate_zone(text); })) return std::nullopt;
  return text;
}

fs::path without_trailing_slash(const fs::path& folder) {
  fs::path normal = folder.lexically_normal();
  return normal.has_filename() ? normal : normal.parent_path();
}

std::optional<std::string> zone_named_by_path(const fs::path& file, const fs::path& zones) {
  return known_zone(file.lexically_normal().lexically_relative(zones));
}

std::optional<std::string> find_same_bytes(const fs::path& file, const struct stat& status,
                                           const fs::path& zones) {
  std::optional<std::string> bytes;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(zones, fs::directory_options::skip_permission_denied, error),
       end;
       !error && entry != end; entry.increment(error)) {
    struct stat candidate {};
    if (stat(entry->path().c_str(), &candidate) != 0 || !S_ISREG(candidate.st_mode) ||
        candidate.st_size != status.st_size) {
      continue;
    }
    bool same = candidate.st_dev == status.st_dev && candidate.st_ino == status.st_ino;
    if (!same) {
      if (!bytes) bytes = best_effort([&] { return read_file(file); });
      same = bytes && best_effort([&] { return read_file(entry->path(), bytes->size() + 1); }) == bytes;
    }
    if (!same) continue;
    if (auto name = known_zone(entry->path().lexically_relative(zones))) return name;
  }
  return std::nullopt;
}

// A copy of a zone's file, as the machine's own zone is on some systems, is known by its bytes. Reading the
// zone folder for them takes a while, so it is done once for each state of the file.
std::optional<std::string> zone_with_same_bytes(const fs::path& file, const fs::path& zones) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  auto state = std::tuple(file.string(), zones.string(), status.st_dev, status.st_ino, status.st_size,
                          status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  static std::mutex mutex;
  static std::optional<decltype(state)> found_for;
  static std::optional<std::string> found;
  std::lock_guard lock(mutex);
  if (found_for != state) {
    found = find_same_bytes(file, status, zones);
    found_for = std::move(state);
  }
  return found;
}

// The zone whose file this is, by its own path, the links it goes through, or its bytes.
std::optional<std::string> zone_in_file(fs::path file, const ZoneFiles& files) {
  const fs::path zones = without_trailing_slash(files.zones);
  std::error_code error;
  // As many links as the system follows.
  for (int links = 0; links <= 40; ++links) {
    if (auto name = zone_named_by_path(file, zones)) return name;
    if (!fs::is_symlink(file, error)) break;
    fs::path target = fs::read_symlink(file, error);
    if (error) return std::nullopt;
    file = file.parent_path() / target;
  }
  return zone_with_same_bytes(file, zones);
}

std::optional<std::string> zone_of_machine(const ZoneFiles& files) {
  std::error_code error;
  const bool link = fs::is_symlink(files.localtime, error);
  if (link) {
    if (auto name = zone_in_file(files.localtime, files)) return name;
  }
  if (auto named = best_effort([&] { return read_file(files.timezone, 4096); })) {
    std::string_view line = text::trim(std::string_view(*named).substr(0, named->find('\n')));
    if (auto name = known_zone(line)) return name;
  }
  // A link was already followed, and its file read, above.
  return link ? std::nullopt : zone_in_file(files.localtime, files);
}

}  // namespace

std::optional<std::string> zone_of_tz(std::string_view tz, const ZoneFiles& files) {
  // With or without a colon before it, the value is a path or the name of a file of the zone folder.
  fs::path path(text::strip_prefix(tz, ":").value_or(tz));
  return path.is_absolute() ? zone_in_file(path, files) : known_zone(path);
}

std::optional<std::string> local_zone_name(std::optional<std::string_view> tz, const ZoneFiles& files) {
  if (auto name = tz ? zone_of_tz(*tz, files) : std::nullopt) return name;
  return zone_of_machine(files);
}

int64_t unix_seconds(Instant instant) {
  return chrono::floor<chrono::seconds>(instant).time_since_epoch().count();
}

Instant from_unix_seconds(int64_t seconds) {
  return Instant(chrono::seconds(seconds));
}

std::string to_rfc3339(Instant instant) {
  auto micros = (instant - chrono::floor<chrono::seconds>(instant)).count();
  if (micros == 0) return date_and_time(instant) + "+00:00";
  if (micros % 1000 == 0) return fmt::format("{}.{:03}+00:00", date_and_time(instant), micros / 1000);
  return fmt::format("{}.{:06}+00:00", date_and_time(instant), micros);
}

std::string to_rfc3339_z(Instant instant) {
  return date_and_time(instant) + 'Z';
}

// By hand, because a listing reads one date for each mail and a stream parser is fifty times slower.
std::optional<Instant> parse_rfc3339(std::string_view text) {
  if (text.size() < 20 || !has_shape(text.substr(0, 10), "0000-00-00") ||
      !text::contains("Tt ", text.substr(10, 1)) || !has_shape(text.substr(11, 8), "00:00:00")) {
    return std::nullopt;
  }
  auto date = chrono::year(digits_at(text, 0, 4)) / digits_at(text, 5) / digits_at(text, 8);
  chrono::hours hours(digits_at(text, 11));
  chrono::minutes minutes(digits_at(text, 14));
  chrono::seconds seconds(digits_at(text, 17));
  text.remove_prefix(19);
  auto fraction = take_fraction(text);
  auto offset = parse_offset(text);
  if (!date.ok() || hours > 23h || minutes > 59min || seconds > 60s || !offset) return std::nullopt;
  return Instant(chrono::sys_days(date)) + hours + minutes + seconds + fraction - *offset;
}

std::string format_time(const char* pattern, LocalTime time) {
  return date::format(std::locale::classic(), pattern, to_library(time));
}

std::optional<LocalTime> parse_time(const char* pattern, std::string_view text) {
  std::istringstream stream{std::string(text)};
  stream.imbue(std::locale::classic());
  date::local_seconds time;
  date::from_stream(stream, pattern, time);
  if (stream.fail() || stream.rdbuf()->in_avail() > 0) return std::nullopt;
  return LocalTime(time.time_since_epoch());
}

TimeZone TimeZone::named(std::string_view name) {
  return TimeZone(date::locate_zone(std::string(name)));
}

TimeZone TimeZone::of_system() {
  if (auto name = local_zone_name(environment_variable("TZ"))) return named(*name);
  // The other places where systems keep their zone's name.
  return TimeZone(best_effort(date::current_zone).value_or(nullptr));
}

chrono::seconds TimeZone::offset_at(Instant instant) const {
  return zone_ ? zone_->get_info(instant).offset : 0s;
}

LocalTime TimeZone::to_local(Instant instant) const {
  return LocalTime(chrono::seconds(unix_seconds(instant)) + offset_at(instant));
}

std::optional<Instant> TimeZone::to_instant(LocalTime time) const {
  return instant_at(time, Pass::first);
}

std::optional<Instant> TimeZone::to_later_instant(LocalTime time) const {
  return instant_at(time, Pass::second);
}

std::optional<Instant> TimeZone::instant_at(LocalTime time, Pass pass) const {
  if (!zone_) return Instant(time.time_since_epoch());
  date::local_info info = zone_->get_info(to_library(time));
  if (info.result == date::local_info::nonexistent) return std::nullopt;
  const bool second = info.result == date::local_info::ambiguous && pass == Pass::second;
  return Instant(time.time_since_epoch() - (second ? info.second : info.first).offset);
}

}  // namespace plivet
