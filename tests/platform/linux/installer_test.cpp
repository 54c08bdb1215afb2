#include "platform/linux/installer.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/files.hpp"
#include "support/expect.hpp"
#include "support/files.hpp"

namespace plivet::test {
namespace {

// The process that installs ends at once and the new version starts once it has, in a process of its own
// that no window watches: what it writes on standard error is all that can tell of a start that failed.
TEST(LinuxInstaller, SaysWhenTheNewVersionCannotBeStarted) {
  TemporaryFolder folder;
  const fs::path program = folder.path() / "plivet";
  put_file(program, "a program that this account may not run");
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t installing = fork();
  if (installing == 0) {
    dup2(ends[1], STDERR_FILENO);
    try {
      platform::SystemInstaller(program).install(read_file("/proc/self/exe"));
    } catch (...) {
    }
    std::_Exit(2);
  }
  close(ends[1]);
  std::string said;
  char bytes[256];
  for (ssize_t count; (count = read(ends[0], bytes, sizeof bytes)) != 0;) {
    if (count > 0) said.append(bytes, static_cast<std::size_t>(count));
  }
  close(ends[0]);
  int status = 0;
  waitpid(installing, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(said,
            fmt::format("[mise à jour] la nouvelle version, {}, n'a pas pu démarrer : Permission denied\n",
                        program.string()));
}

}  // namespace
}  // namespace plivet::test
