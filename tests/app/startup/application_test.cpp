#include "app/startup/application.hpp"

#include "app/services/app_folders.hpp"
#include "app/startup/leftovers.hpp"
#include "app/store/folders.hpp"
#include "app/store/settings.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

class Startup : public ::testing::Test, protected TestApp {
 protected:
  const Environment environment{clock, http, platform, maker};
  const fs::path data = *data_folder(platform.folders);
  const fs::path tools = *local_folder(platform.folders) / "tools";
};

TEST_F(Startup, OnlyTheOwnerTakesOverEarlierDataAndMakesTheDefaultFolder) {
  fs::path earlier = data.parent_path() / store::legacy_app_id;
  fs::create_directories(earlier);
  Store legacy(earlier / store::legacy_database_name, clock);
  store::set_setting(legacy, "earlier", true);

  for (auto role : {Application::Role::guest, Application::Role::owner}) {
    fs::remove_all(data);
    Application application(environment, role);
    bool owner = role == Application::Role::owner;
    EXPECT_EQ(store::get_bool_setting(application.services().store, "earlier"), owner);
    EXPECT_THAT(store::list_folders(application.services().store), SizeIs(owner ? 1 : 0));
    EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);
  }
}

TEST_F(Startup, NamesTheDataFolderThatItCannotMake) {
  fs::remove_all(data.parent_path());
  put_file(data.parent_path(), "");
  EXPECT_EQ(failure_of([&] { Application(environment, Application::Role::owner); }),
            fmt::format("dossier des données inutilisable ({}) : Not a directory", data.string()));
}

TEST_F(Startup, RemovesOnlyTheFoldersThatSignalLeft) {
  put_file(data / "signal/keys/one", "");
  for (const char* file :
       {"signal-cli/a", "signal-cli-1.2/a", "Signal-cli-x/a", "signal-cl/a", "signal-cli.zip"}) {
    put_file(tools / file, "");
  }
  remove_signal_leftovers(platform.folders);

  EXPECT_FALSE(fs::exists(data / "signal"));
  std::vector<std::string> left;
  for (const fs::path& entry : fs::directory_iterator(tools)) left.push_back(entry.filename());
  EXPECT_THAT(left, UnorderedElementsAre("Signal-cli-x", "signal-cl", "signal-cli.zip"));
}

TEST_F(Startup, CleansUpThroughNoSymbolicLink) {
  fs::path elsewhere = profile.path() / "elsewhere";
  put_file(elsewhere / "signal-cli/precious", "");
  for (const fs::path& link : {data / "signal", data / "signal/inside", tools / "signal-cli", tools}) {
    fs::remove_all(tools);
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(elsewhere, link);
    remove_signal_leftovers(platform.folders);
    EXPECT_TRUE(fs::exists(elsewhere / "signal-cli/precious")) << link;
  }
}

}  // namespace
}  // namespace plivet::test
