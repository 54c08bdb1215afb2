#include "base/time.hpp"

#include "base/files.hpp"
#include "support/expect.hpp"
#include "support/files.hpp"

namespace plivet::test {
namespace {

TEST(Time, ReadsAndWritesRfc3339) {
  EXPECT_EQ(to_rfc3339(*parse_rfc3339("2026-01-01T00:30:00.25+01:00")), "2025-12-31T23:30:00.250+00:00");
  EXPECT_EQ(to_rfc3339_z(*parse_rfc3339("9999-12-31 23:59:59.123456789z")), "9999-12-31T23:59:59Z");
  EXPECT_EQ(parse_rfc3339("2026-01-01T00:30:00−01:00"), parse_rfc3339("2026-01-01T01:30:00Z"));
  for (const char* bad : {"", "2026-02-30T00:00:00Z", "2026-01-01T24:00:00Z", "2026-01-01T00:00:00",
                          "2026-01-01T00:00:00.Z", "2026-01-01T00:00:00+0100"}) {
    EXPECT_FALSE(parse_rfc3339(bad)) << bad;
  }
}

TEST(Time, LocalTimesAcrossDaylightSaving) {
  auto in_paris = [](const char* time) {
    return TimeZone::named("Europe/Paris").to_instant(parse_time("%FT%R", time).value());
  };
  EXPECT_FALSE(in_paris("2026-03-29T02:30"));
  EXPECT_EQ(in_paris("2026-03-29T03:30"), parse_rfc3339("2026-03-29T01:30:00Z"));
  EXPECT_EQ(in_paris("2026-10-25T02:30"), parse_rfc3339("2026-10-25T00:30:00Z"));
  EXPECT_FALSE(parse_time("%FT%R", "2026-02-30T10:00"));
  EXPECT_FALSE(parse_time("%FT%R", "2026-02-03T10:00x"));
}

// A zone folder with two zones and a machine whose own zone is set in one of the ways that systems use.
class MachineZone : public ::testing::Test {
 protected:
  MachineZone() {
    for (const char* name : {"Europe/Paris", "America/New_York"}) {
      put_file(files.zones / name, read_file(ZoneFiles{}.zones / name));
    }
    put_file(files.zones / "posix/Europe/Paris", read_file(files.zones / "Europe/Paris"));
    make_folders(folder.path() / "etc");
  }

  void link_localtime(const fs::path& target) { fs::create_symlink(target, files.localtime); }
  void copy_localtime(const char* zone) {
    fs::remove(files.localtime);
    put_file(files.localtime, read_file(files.zones / zone));
  }
  std::optional<std::string> zone(std::optional<std::string> tz = std::nullopt) {
    return local_zone_name(tz, files);
  }

  TemporaryFolder folder;
  ZoneFiles files{folder.path() / "zones", folder.path() / "etc/localtime", folder.path() / "etc/timezone"};
};

TEST_F(MachineZone, TzGivesTheZoneByNameOrByFile) {
  link_localtime(files.zones / "Europe/Paris");
  const std::string zones = files.zones.string();
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"America/New_York", "America/New_York"},
      {":America/New_York", "America/New_York"},
      {":" + zones + "/America/New_York", "America/New_York"},
      {zones + "/America/New_York", "America/New_York"},
      {zones + "//America/./New_York", "America/New_York"},
      {zones + "/posix/Europe/Paris", "Europe/Paris"},
      {":" + files.localtime.string(), "Europe/Paris"},
      // Neither a name nor a zone's file: the machine's zone.
      {"CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Paris"},
      {":" + zones + "/../zones/Nowhere/Else", "Europe/Paris"},
      {"../../etc/localtime", "Europe/Paris"},
  };
  for (const auto& [tz, expected] : cases) EXPECT_EQ(zone(tz), expected) << tz;
}

TEST_F(MachineZone, TheMachineNamesItsZoneByLinkByNameOrByACopy) {
  link_localtime("../zones/America/New_York");
  EXPECT_EQ(zone(), "America/New_York");

  fs::remove(files.localtime);
  link_localtime(files.zones / "posix/Europe/Paris");
  EXPECT_EQ(zone(), "Europe/Paris");

  copy_localtime("America/New_York");
  EXPECT_EQ(zone(), "America/New_York");
  EXPECT_EQ(zone(":" + files.localtime.string()), "America/New_York");
  // The copy is compared again once it changes.
  copy_localtime("Europe/Paris");
  EXPECT_EQ(zone(), "Europe/Paris");

  put_file(files.timezone, "America/New_York\nignored\n");
  EXPECT_EQ(zone(), "America/New_York");

  fs::remove(files.timezone);
  put_file(files.localtime, "TZif2 of no zone here");
  EXPECT_EQ(zone(), std::nullopt);
}

TEST(Time, TheSystemZoneFollowsAPathInTz) {
  const char* before = std::getenv("TZ");
  std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("TZ", (":" + (ZoneFiles{}.zones / "America/New_York").string()).c_str(), 1);
  auto offset = TimeZone::of_system().offset_at(*parse_rfc3339("2026-01-15T12:00:00Z"));
  saved ? setenv("TZ", saved->c_str(), 1) : unsetenv("TZ");
  EXPECT_EQ(offset, -5h);
}

}  // namespace
}  // namespace plivet::test
