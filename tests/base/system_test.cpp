#include <sys/stat.h>
#include <unistd.h>

#include "base/clock.hpp"
#include "base/process.hpp"
#include "support/expect.hpp"
#include "support/files.hpp"

namespace plivet::test {
namespace {

TEST(Files, ReplacingKeepsTheModeAndTheLink) {
  TemporaryFolder folder;
  const fs::path file = folder.path() / "file";
  const fs::path link = folder.path() / "link";
  ASSERT_TRUE(create_new_file(file, "old", fs::perms(0600)));
  EXPECT_FALSE(create_new_file(file, "other"));
  fs::create_symlink(file, link);

  replace_file(link, "new");
  EXPECT_EQ(read_file(file), "new");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 2);

  // A link whose file is yet to be made, as one into a set of dotfiles not yet written.
  make_folders(folder.path() / "dotfiles");
  fs::create_symlink("dotfiles/later", folder.path() / "to later");
  fs::create_symlink("to later", folder.path() / "via link");
  replace_file(folder.path() / "via link", "made");
  EXPECT_EQ(read_file(folder.path() / "dotfiles/later"), "made");
  EXPECT_TRUE(fs::is_symlink(folder.path() / "via link"));

  fs::create_symlink("loop", folder.path() / "loop");
  EXPECT_EQ(failure_of([&] { replace_file(folder.path() / "loop", "x"); }),
            "Too many levels of symbolic links");
}

// Only a file system that holds no modes, as FAT or procfs, is let off: its mount says who may enter.
TEST(Files, AFolderIsKeptToItsOwnerWhereverModesHold) {
  TemporaryFolder folder;
  fs::permissions(folder.path(), fs::perms(0755));
  EXPECT_TRUE(restrict_to_owner(folder.path()));
  EXPECT_EQ(fs::status(folder.path()).permissions(), fs::perms::owner_all);

  EXPECT_FALSE(restrict_to_owner("/proc/self"));
  if (geteuid() != 0) {
    EXPECT_EQ(failure_of([] { restrict_to_owner("/proc/1"); }), "Operation not permitted");
  }
  EXPECT_EQ(failure_of([&] { restrict_to_owner(folder.path() / "missing"); }), "No such file or directory");
}

TEST(Files, APipeIsRefusedInsteadOfAwaited) {
  TemporaryFolder folder;
  ASSERT_EQ(mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(failure_of([&] { read_file(folder.path() / "pipe"); }), "ce n'est pas un fichier");
}

TEST(Process, CollectsBothOutputsAndTheExitCode) {
  SystemClock clock;
  auto result = run_process(
      {"sh", {"-c", "head -c 200000 /dev/zero >&2; echo \"$0\" $PWD; exit 3", "a;b"}, "/"}, Deadline(clock));
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, "a;b /\n");
  EXPECT_THAT(result.errors, SizeIs(200000));
  EXPECT_EQ(failure_of([] { ChildProcess({"no-such-program"}); }), "No such file or directory");
}

TEST(Process, TalksByLinesUntilTheDeadline) {
  SystemClock clock;
  Deadline deadline(clock);
  ChildProcess child({"sh", {"-c", "head -n 2; exec sleep 1000"}});
  child.write("one\r\ntwo\n");
  EXPECT_EQ(child.read_line(deadline), "one");
  EXPECT_EQ(child.read_line(deadline), "two");
  deadline.cancel();
  EXPECT_FALSE(child.read_line(deadline));
  EXPECT_EQ(child.finish(deadline).exit_code, 137);
}

}  // namespace
}  // namespace plivet::test
