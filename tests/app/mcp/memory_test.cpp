#include <fstream>
#include <sstream>

#include "app/mcp/server.hpp"
#include "base/text.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

// In bytes, from the process's status: "VmRSS" now, or "VmHWM" the most since the count was reset.
int64_t resident(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (auto rest = text::strip_prefix(line, std::string(field) + ":"))
      return text::parse_integer<int64_t>(text::trim(text::trim_end_chars(*rest, U"kB"))).value() * 1024;
  }
  throw std::runtime_error("no " + std::string(field));
}

TEST(McpMemory, ALongRequestIsHeldAFewTimesAtMost) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP()
      << "the sanitiser keeps freed memory aside, so the process's peak says nothing of the server's";
#endif
  TestApp app;
  constexpr int64_t length = 50 << 20;
  std::istringstream input(R"({"id":1,"method":"tools/call","params":{"name":"plivet_list_accounts",)"
                           R"("arguments":{"note":")" +
                           std::string(length, 'x') + "\"}}}\n");
  std::ostringstream output;
  ASSERT_TRUE(std::ofstream("/proc/self/clear_refs") << "5" << std::flush) << "the peak cannot be reset";
  const int64_t before = resident("VmRSS");
  mcp::serve(app.services, input, output);
  const int64_t peak = resident("VmHWM") - before;

  EXPECT_EQ(output.str(), R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"[]","type":"text"}],)"
                          R"("isError":false}})"
                          "\n");
  // The line, its parsed form and the text that the tool reads, but not a copy made at each step.
  EXPECT_LT(peak, 5 * length) << peak / length << " times the request";
}

}  // namespace
}  // namespace plivet::test
