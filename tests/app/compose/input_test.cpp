#include "app/compose/attachments.hpp"
#include "app/compose/outgoing.hpp"
#include "app/compose/recipients.hpp"
#include "base/lists.hpp"
#include "mail/parse/file_names.hpp"
#include "support/expect.hpp"
#include "support/files.hpp"

namespace plivet::test {
namespace {

using namespace compose;

constexpr const char* too_heavy =
    "Les pièces jointes dépassent 18 Mo au total : la plupart des messageries les refuseraient.";

TEST(Recipients, AreCutOnlyOutsideQuotesAndBrackets) {
  EXPECT_THAT(parse_recipients(" ,;\n"), IsEmpty());
  EXPECT_THAT(parse_recipients("a@x, \"Dupont, Jean\" <j@x>;Zoé <z@x>\r\na@x;"),
              ElementsAre("a@x", "\"Dupont, Jean\" <j@x>", "Zoé <z@x>", "a@x"));
}

TEST(Recipients, AreRefusedByTheWholeEntry) {
  for (std::string entry :
       {"jean", "@x", "a@", "a b@x", "Jean <>", "Jean <a@x, b@x", "a@x\rDATA", "<a@x\nRSET>"}) {
    EXPECT_EQ(failure_of([&] { parse_recipients("ok@x, " + entry); }),
              "Adresse invalide : « " + entry + " ».");
  }
  EXPECT_THAT(failure_of([] { parse_address_list({"a@x\r\nBcc:b@x"}); }), StartsWith("Adresse invalide"));
}

TEST(Recipients, AreComparedByTheMailboxTheyReach) {
  EXPECT_EQ(canonical_address(" Jean.Dupont+news@GoogleMail.com "), "jeandupont@gmail.com");
  EXPECT_EQ(canonical_address("Jean.Dupont+news@Example.test"), "jean.dupont@example.test");
}

TEST(Recipients, AreCopiedOnlyOnce) {
  Copies copies = merge_copies({"a@x"}, {"A@x", " b@x ", "", "B@x"}, {"b@X", "c@x"});
  EXPECT_THAT(copies.cc, ElementsAre("a@x", "b@x"));
  EXPECT_THAT(copies.bcc, ElementsAre("c@x"));
}

TEST(Attachments, TakeTheirNameAndTypeFromThePath) {
  const std::pair<const char*, const char*> names[] = {{R"(C:\Docs\devis.pdf)", "devis.pdf"},
                                                       {" /tmp/photos/ ", "photos"},
                                                       {"C:notes", "notes"},
                                                       {"/tmp/..", "piece-jointe"},
                                                       {"/", "piece-jointe"},
                                                       {"/tmp/caf\xe9.txt", "piece-jointe"}};
  for (auto [path, name] : names) EXPECT_EQ(attachment_name(path), name);
  EXPECT_EQ(parse::type_for_file_name("Photo.JPEG"), "image/jpeg");
  EXPECT_EQ(parse::type_for_file_name("pdf"), "application/octet-stream");
}

TEST(CheckCompose, CountsPathsAndFilesTogetherAgainstTheLimit) {
  TemporaryFolder folder;
  const fs::path big = folder.path() / "big.zip";
  put_file(big, std::string(max_attachment_bytes - 3, 'x'));
  Compose mail{.bcc = "a@x", .files = {{"three.txt", "YWJj"}}, .paths = {big}};
  EXPECT_THAT(mapped(check_compose(mail).attachments, &Attachment::name),
              ElementsAre("big.zip", "three.txt"));

  mail.files.push_back({"one.txt", "YQ=="});
  EXPECT_EQ(failure_of([&] { check_compose(mail); }), too_heavy);
  EXPECT_EQ(failure_of([&] { load_attachment_files({big, big}); }), too_heavy);
  // Its size as the system gives it is 0, like a file that grows between its check and its read.
  EXPECT_EQ(failure_of([&] { load_attachment_files({big, "/proc/self/status"}); }), too_heavy);
}

TEST(CheckCompose, ReportsTheFirstThingWrong) {
  const std::pair<Compose, const char*> cases[] = {
      {{.to = "a@x", .cc = "b", .paths = {"/missing"}}, "Adresse invalide : « b »."},
      {{.to = " ; ", .paths = {"/missing"}}, "Ajoute au moins un destinataire."},
      {{.to = "a@x", .paths = {"/missing"}}, "Fichier introuvable : /missing. Donne un chemin complet"},
      {{.to = "a@x", .paths = {"/dev/zero"}}, "Ce n'est pas un fichier : /dev/zero."},
      {{.to = "a@x", .files = {{"a.txt", "YQ"}}}, "Pièce jointe illisible : a.txt"},
      {{.to = "a@x", .subject = "  "}, "Ajoute un objet"},
      {{.to = "a@x", .forward = {{"INBOX", 1}}}, "(no failure)"},
  };
  for (const auto& one : cases) {
    EXPECT_THAT(failure_of([&] { require_subject(check_compose(one.first)); }), StartsWith(one.second));
  }
}

}  // namespace
}  // namespace plivet::test
