#include "base/lists.hpp"
#include "mail/folders/names.hpp"
#include "mail/folders/remote_folders.hpp"
#include "support/expect.hpp"

namespace plivet::test {
namespace {

using enum FolderRole;
using folders::ListedFolder;

RemoteFolders build(const std::vector<std::string>& paths, const std::string& delimiter = "/") {
  return folders::build_remote_folders(mapped(paths, [&](const std::string& path) {
    return ListedFolder{path, delimiter};
  }));
}

TEST(MailboxNames, RoundTrip) {
  const std::pair<std::string, std::string> cases[] = {
      {"R&D", "R&-D"},        {"Entwürfe", "Entw&APw-rfe"},
      {"été", "&AOk-t&AOk-"}, {"台北日本語", "&U,BTF2XlZyyKng-"},
      {"📬", "&2D3c7A-"},      {"a\r\nb", "a&AA0ACg-b"},
  };
  for (const auto& [name, wire] : cases) {
    EXPECT_EQ(folders::encode_mailbox_name(name), wire);
    EXPECT_EQ(folders::decode_mailbox_name(wire), name);
  }
}

TEST(MailboxNames, KeepWhatCannotBeDecoded) {
  for (const char* wire : {"A&B", "&U/BTFw-", "&AOk=-", "&2D0-", "&3Ow-", "Déjà"}) {
    EXPECT_EQ(folders::decode_mailbox_name(wire), wire);
  }
  EXPECT_EQ(folders::decode_mailbox_name("&2D0-&AOk-&A-"), "&2D0-é");
}

TEST(FolderRoles, ComeFromNamesNearTheTop) {
  const std::pair<std::string, std::optional<FolderRole>> cases[] = {
      {"Inbox", inbox},
      {"INBOX/Sent", sent},
      {"[Gmail]/Sent Mail", sent},
      {"&AMk-l&AOk-ments supprim&AOk-s", trash},
      {"E&AwE-le&AwE-ments supprime&AwE-s", trash},
      {"junk_email", junk},
      {"  Sent   Items ", sent},
      {"Entw&APw-rfe", drafts},
      {"Entwu&Awg-rfe", drafts},
      {"Projects/Sent", std::nullopt},
      {"INBOX/Archive/2020", std::nullopt},
      {"Archive 2020", std::nullopt},
      {"Important", std::nullopt},
  };
  for (const auto& [path, role] : cases) EXPECT_EQ(build({path})[0].role, role) << path;
}

TEST(FolderRoles, AnAttributeOutranksAName) {
  auto built = folders::build_remote_folders({{"Sent", "/"}, {"Trash", "/", true, sent}});
  EXPECT_THAT(mapped(built, &RemoteFolder::path), ElementsAre("Trash", "Sent"));
  EXPECT_THAT(mapped(built, &RemoteFolder::role), ElementsAre(sent, std::nullopt));
}

TEST(FolderList, IsOrderedByRoleThenPath) {
  auto built =
      build({"b", "Deleted Items", "Sent Items", "Junk E-mail", "C", "Archive", "Sent", "Drafts", "inbox"});
  EXPECT_THAT(mapped(built, &RemoteFolder::name),
              ElementsAre("INBOX", "Drafts", "Sent", "Sent Items", "Archive", "Junk E-mail", "Deleted Items",
                          "b", "C"));
}

TEST(FolderList, KnowsParentsAndDisplayPaths) {
  auto built = build({"/Top", "Pro", "Pro/&AMk-t&AOk-", "Pro/&AMk-t&AOk-/2025", "Zed/Orphan"});
  EXPECT_EQ(built[0].parent, "");
  EXPECT_EQ(built[1].parent, std::nullopt);
  EXPECT_EQ(folders::display_path(built[3], built), "Pro / Été / 2025");
  EXPECT_EQ(folders::display_path(built[4], built), "Orphan");
}

TEST(FolderList, SeesWhenEverythingLiesUnderInbox) {
  auto under_inbox = [](const RemoteFolders& all) { return folders::inbox_namespace_parent(all) != nullptr; };
  EXPECT_TRUE(under_inbox(build({"INBOX", "Inbox.Sent", "INBOX.Pro"}, ".")));
  EXPECT_FALSE(under_inbox(build({"INBOX", "INBOX.Sent", "INBOXES"}, ".")));
  EXPECT_FALSE(under_inbox(build({"INBOX"}, ".")));
}

}  // namespace
}  // namespace plivet::test
