#include "app/reader/saving.hpp"

#include "app/reader/message_content.hpp"
#include "app/reader/raw_message.hpp"
#include "app/services/shared_state.hpp"
#include "app/store/mail_cache.hpp"
#include "app/store/settings.hpp"
#include "support/mail_server.hpp"
#include "support/mime_parts.hpp"

namespace plivet::test {
namespace {

TEST(SavedFile, GetsAPortableNameAndNeverReplacesAnother) {
  const TemporaryFolder folder;
  const std::string long_stem(146, 'a');
  const std::string wide_stem = text::join(std::vector<std::string>(78, "語"), "");
  const std::pair<std::string, std::string> cases[] = {
      {"  ..rapport.pdf.. ", "rapport.pdf"},
      {"rapport.pdf", "rapport (2).pdf"},
      {"rapport.pdf", "rapport (3).pdf"},
      {"../b:c?\t.txt", "_b_c__.txt"},
      {"photo\u2067gpj.exe", "photo_gpj.exe"},
      {"Com7.doc", "piece-jointe Com7.doc"},
      {"COM10.txt", "COM10.txt"},
      {". .. .", "piece-jointe"},
      {". .bashrc", "bashrc"},
      {"notes.txt . .", "notes.txt"},
      {"", "piece-jointe (2)"},
      {long_stem + ".exe.pdf", long_stem + ".pdf"},
      {wide_stem + wide_stem + ".pdf", wide_stem + ".pdf"},
      {"a." + long_stem + long_stem, "a." + long_stem + "aa"},
  };
  for (const auto& [name, saved] : cases) {
    const fs::path file = reader::save_attachment_file(folder.path() / "new", {.name = name, .data = saved});
    EXPECT_EQ(file, folder.path() / "new" / saved);
  }
  for (const auto& [name, saved] : cases) EXPECT_EQ(read_file(folder.path() / "new" / saved), saved);

  EXPECT_THAT(failure_of([&] { reader::save_attachment_file(folder.path() / "new/rapport.pdf/x", {}); }),
              StartsWith("dossier inaccessible : "));
}

struct Reading : ::testing::Test, MailApp {
  const std::string raw =
      "Subject: Devis\r\n" + multipart("mixed", {part("text/html", "<b>Bonjour</b>"),
                                                 part("application/pdf; name=devis.PDF", "%PDF"),
                                                 part("a/b; name=devis.pdf.exe", "MZ")});
};

TEST_F(Reading, OpensOnlyHarmlessFilesAndLeavesTheMailUnseen) {
  const uint32_t uid = server.deliver_raw(raw);
  auto save = [&](uint32_t part, bool open) {
    return reader::save_attachment(services, alice, "INBOX", uid, part, open);
  };
  const fs::path downloads = *platform.folders.downloads;

  EXPECT_EQ(reader::message_content(services, alice, "INBOX", uid, std::nullopt).html, "<b>Bonjour</b>");
  EXPECT_EQ(read_file(save(0, true)), "%PDF");
  save(0, false);
  save(1, true);
  EXPECT_THAT(opener.opened(), ElementsAre(downloads / "devis.PDF"));
  EXPECT_THAT(opener.revealed(), ElementsAre(downloads / "devis (2).PDF", downloads / "devis.pdf.exe"));
  EXPECT_EQ(failure_of([&] { save(2, true); }), "pièce jointe introuvable dans ce mail");
  EXPECT_THAT(server.uids("INBOX", "SEEN"), IsEmpty());
}

TEST_F(Reading, FindsTheSentFolderByItsAliasAndTellsWhenAMailIsGone) {
  const uint32_t uid = server.deliver_raw(raw, "Sent");
  EXPECT_THAT(failure_of([&] { reader::load_raw_message(services, alice, ":sent", uid); }),
              HasSubstr("pas encore connu"));
  store::set_setting(store, store::keys::sent_folder(alice), std::string("Sent"));
  EXPECT_EQ(*reader::load_raw_message(services, alice, ":sent", uid), raw);
  EXPECT_THAT(failure_of([&] { reader::load_raw_message(services, alice, "INBOX", uid); }),
              StartsWith("ce mail n'est plus sur le serveur"));
}

TEST_F(Reading, TakesNoMailOfAnotherNumberingForTheOneAsked) {
  const uint32_t uid = server.deliver_raw(raw);
  const uint32_t numbering = server.session().examine("INBOX").uid_validity;
  // The server has renumbered the folder since its last synchronisation: the UID may name another mail.
  store::save_folder_state(store, alice, "INBOX", {.uid_validity = numbering + 1});
  EXPECT_THAT(failure_of([&] { reader::load_raw_message(services, alice, "INBOX", uid); }),
              StartsWith("ce mail n'est plus sur le serveur"));

  // What was read under the old numbering is not taken for it once any process has seen the new one.
  services.state.messages.insert({alice, "INBOX", uid, numbering + 1},
                                 std::make_shared<const std::string>("Subject: L'ancien\r\n\r\n"));
  store::save_folder_state(store, alice, "INBOX", {.uid_validity = numbering});
  EXPECT_EQ(*reader::load_raw_message(services, alice, "INBOX", uid), raw);
}

TEST_F(Reading, DownloadsAMailAgainOnlyAfter24Others) {
  const uint32_t uid = server.deliver_raw(raw);
  const MessageCache::Raw first = reader::load_raw_message(services, alice, "INBOX", uid);
  for (uint32_t other = 1; other <= 24; ++other) {
    EXPECT_EQ(reader::load_raw_message(services, alice, "INBOX", uid), first);
    services.state.messages.insert({alice, "Trash", other}, first);
  }
  EXPECT_NE(reader::load_raw_message(services, alice, "INBOX", uid), first);
}

}  // namespace
}  // namespace plivet::test
