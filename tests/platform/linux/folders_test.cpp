#include "platform/linux/folders.hpp"

#include "support/expect.hpp"

namespace plivet::test {
namespace {

TEST(UserFolders, PreferTheOverridesThenXdgThenHome) {
  for (const char* name : {"APPDATA", "LOCALAPPDATA", "USERPROFILE"}) unsetenv(name);
  setenv("HOME", "/home/zoe", 1);
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(platform::user_folders().roaming_data, "/home/zoe/.local/share");

  setenv("XDG_DATA_HOME", "/data", 1);
  setenv("APPDATA", "/roaming", 1);
  setenv("USERPROFILE", "/profile", 1);
  platform::Folders folders = platform::user_folders();
  EXPECT_EQ(folders.roaming_data, "/roaming");
  EXPECT_EQ(folders.local_data, "/data");
  EXPECT_EQ(folders.home, "/profile");
}

}  // namespace
}  // namespace plivet::test
