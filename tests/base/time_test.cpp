#include "base/time.hpp"

#include "support/expect.hpp"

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

}  // namespace
}  // namespace plivet::test
