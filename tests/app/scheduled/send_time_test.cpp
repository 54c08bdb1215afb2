#include "app/scheduled/send_time.hpp"

#include "support/expect.hpp"
#include "support/fake_clock.hpp"

namespace plivet::test {
namespace {

// The time in UTC, "none", or the failure.
std::string outcome(const char* now, std::optional<std::string> send_at,
                    std::optional<uint32_t> in_minutes = {}) {
  FakeClock clock;
  clock.set(now);
  std::string read;
  std::string failure = failure_of([&] {
    auto time = scheduled::parse_send_time(send_at, in_minutes, clock);
    read = time ? to_rfc3339_z(*time) : "none";
  });
  return read.empty() ? failure : read;
}

TEST(SendTime, FollowsTheClocksAcrossBothChangesInParis) {
  const char* march = "2026-03-10T09:00:00Z";
  EXPECT_EQ(outcome(march, "2026-03-29T01:59"), "2026-03-29T00:59:00Z");
  EXPECT_EQ(outcome(march, "2026-3-29 3:00:05"), "2026-03-29T01:00:05Z");
  EXPECT_THAT(outcome(march, " 2026-03-29T02:30 "),
              StartsWith("Heure d'envoi illisible : « 2026-03-29T02:30 »."));

  const char* october = "2026-10-20T09:00:00Z";
  EXPECT_EQ(outcome(october, "2026-10-25T02:30"), "2026-10-25T00:30:00Z");
  EXPECT_EQ(outcome(october, "2026-10-25T03:00"), "2026-10-25T02:00:00Z");
  EXPECT_EQ(outcome(october, "2026-10-25T02:30:00+01:00"), "2026-10-25T01:30:00Z");
}

// 02:00 to 03:00 runs from 00:00Z to 01:00Z, then again until 02:00Z.
TEST(SendTime, TakesTheRepeatedHourAtItsPassStillToCome) {
  struct Case {
    const char* now;
    const char* send_at;
    std::string expected;
  };
  for (const auto& [now, send_at, expected] : std::initializer_list<Case>{
           {"2026-10-25T00:10:00Z", "2026-10-25T02:30", "2026-10-25T00:30:00Z"},
           {"2026-10-25T00:40:00Z", "2026-10-25T02:10", "2026-10-25T01:10:00Z"},
           {"2026-10-25T01:10:00Z", "2026-10-25T02:30", "2026-10-25T01:30:00Z"},
           {"2026-10-25T00:30:30Z", "2026-10-25T02:30", "2026-10-25T00:30:30Z"},
           {"2026-10-25T01:50:00Z", "2026-10-25T02:30",
            "Cette heure est déjà passée (dimanche 25 octobre à 02:30). Choisis un moment à venir."},
       }) {
    EXPECT_EQ(outcome(now, send_at), expected) << now << " " << send_at;
  }
}

TEST(SendTime, LiesBetweenNowAndSixtyDaysAhead) {
  const char* now = "2026-08-02T05:06:00Z";
  EXPECT_EQ(outcome(now, "2026-08-02T05:05:01Z"), now);
  EXPECT_EQ(outcome(now, "2026-08-02T05:04:59Z"),
            "Cette heure est déjà passée (dimanche 2 août à 07:04). Choisis un moment à venir.");
  EXPECT_EQ(outcome(now, " ", 86'400), "2026-10-01T05:06:00Z");
  for (uint32_t minutes : {86'401U, UINT32_MAX})
    EXPECT_THAT(outcome(now, {}, minutes), StartsWith("C'est plus de 60 jours"));
  EXPECT_EQ(outcome(now, "2026-08-03T00:00:00Z", 5), "2026-08-03T00:00:00Z");
  EXPECT_EQ(outcome(now, " "), "none");
  for (const char* unreadable : {"2026-08-03", "demain 9h", "2026-08-03T25:00", "2026-08-03T10:00 pile"}) {
    EXPECT_THAT(outcome(now, unreadable), StartsWith("Heure d'envoi illisible"));
  }
}

}  // namespace
}  // namespace plivet::test
