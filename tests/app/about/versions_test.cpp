#include "app/about/versions.hpp"

#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(Versions, AnyTextHasParts) {
  const std::pair<std::string_view, std::vector<uint64_t>> cases[] = {
      {"v1.2.3", {1, 2, 3}}, {" 1.2 ", {1, 2}},   {"1.2.3-beta.4", {1, 2, 3}},
      {"1.2+x", {1, 2, 0}},  {"1..3", {1, 0, 3}}, {"V1.2.3", {0, 2, 3}},
      {"vv2", {2}},          {"", {0}},           {"18446744073709551616.1", {0, 1}},
  };
  for (const auto& [version, parts] : cases) EXPECT_EQ(about::version_parts(version), parts) << version;
}

TEST(Versions, FollowSemanticOrder) {
  const std::vector<std::string_view> rising = {"0.9.9",          "0.10.0-2",        "0.10.0-alpha",
                                                "0.10.0-alpha.2", "0.10.0-alpha.11", "0.10.0-beta",
                                                "0.10.0",         "1.0.0+build-1"};
  for (std::size_t index = 1; index < rising.size(); ++index) {
    EXPECT_TRUE(about::is_newer(rising[index], rising[index - 1])) << rising[index];
    EXPECT_FALSE(about::is_newer(rising[index - 1], rising[index])) << rising[index];
  }
  EXPECT_FALSE(about::is_newer("1.0.0+2", "1.0.0+1"));
  EXPECT_EQ(failure_of([] { about::is_newer("1.x", "1.0.0"); }), "numéro de version illisible : « 1.x »");
}

}  // namespace
}  // namespace plivet::test
