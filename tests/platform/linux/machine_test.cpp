#include "platform/linux/machine.hpp"

#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(LinuxMachine, DescribesThisComputer) {
  platform::SystemInfo info = platform::LinuxMachine().describe();
  EXPECT_GE(info.cpu_threads, 1u);
  EXPECT_GT(info.memory_bytes, 256u << 20);
  EXPECT_THAT(info.arch, Not(IsEmpty()));
  // Other processors do not all tell their name.
  EXPECT_TRUE(info.arch != "x86_64" || !info.cpu_name.empty());
}

}  // namespace
}  // namespace plivet::test
