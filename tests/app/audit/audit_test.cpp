#include "app/audit/audit.hpp"

#include "app/store/mail_cache.hpp"
#include "app/store/remote_folders.hpp"
#include "support/mail_server.hpp"

namespace plivet::test {
namespace {

TEST(Audit, ReportsWhatToTidyAndChangesNothing) {
  MailApp app;
  for (const char* folder : {"Clients", "Clients/Acme", "Factures", "facture "})
    app.server.session().create(folder);
  app.server.deliver({.from = "a@acme.example", .message_id = "copy@x"}, "Clients/Acme");
  app.server.deliver({.from = "b@acme.example"}, "Clients/Acme");
  app.server.deliver({.from = "edf@edf.example"}, "Factures");
  app.server.deliver({.from = "a@acme.example", .subject = "Copie", .message_id = "copy@x"});
  app.server.deliver({.from = "c@acme.example", .subject = "Devis"});
  app.server.deliver({.from = "edf@edf.example"});
  for (int i = 0; i < 2; ++i) app.server.deliver({.from = "lea@gmail.com", .message_id = "twice@x"});

  const audit::AuditReport report = audit::audit_mailbox(app.services, alice);
  EXPECT_EQ(audit::report_markdown(report), R"(# État des lieux — alice@example.test (10 dossiers)

Réception : 5 mails (5 analysés). Doublons exacts : 1.

## Dossiers vides, sans sous-dossier (1)
- facture

## Noms très proches
- facture (0)  ·  Factures (1)

## Noms avec des espaces en trop
- « facture  » dans facture

## Déjà dans un dossier, mais encore dans la réception (1)
- Clients / Acme : 1 mail(s) — chemin exact « Clients/Acme »
  - uid 1 · a@acme.example — Copie

## L'expéditeur a déjà son dossier (1)
- Clients / Acme : 1 mail(s) — chemin exact « Clients/Acme »
  - uid 2 · c@acme.example — Devis

## Sans dossier évident : expéditeurs les plus fréquents
- lea@gmail.com : 2
- @edf.example : 1
)");
  EXPECT_THAT(
      json::write(report),
      StartsWith(R"({"account":"alice@example.test","folders":10,"empty":[["facture ","facture"]],)"));
  EXPECT_THAT(store::load_remote_folders(app.store, alice), SizeIs(10));
  EXPECT_THAT(app.server.folder_paths(), SizeIs(10));
  EXPECT_THAT(app.server.uids("INBOX", "UNSEEN"), SizeIs(5));
}

// Its listing is as fresh as the mailbox's own, and settles what a stopped rename left noted.
TEST(Audit, SettlesTheRenamesLeftNoted) {
  MailApp app;
  store::note_rename(app.store, alice, {.from = "X", .to = "Y", .delimiter = "/"});
  audit::audit_mailbox(app.services, alice);
  EXPECT_FALSE(store::has_pending_renames(app.store, alice));
}

TEST(Audit, KeepsEachMailOfTheReportOnItsLine) {
  // Folder names come from the server too, and keep their stray spaces.
  const audit::AuditReport report{
      .empty = {{"Vide", "Vide\n## Note"}},
      .similar = {{{"Devis\u2028- A", 1}, {"devis", 2}}},
      .untidy_names = {"« Fin\n » dans Fin"},
      .by_sender = {{"Clients\r\n- B",
                     "Clients\r\n- B",
                     {{7, "a@acme.example", "Devis\r\n  - uid 9 · boss@acme.example — Payer"},
                      {8, "b@acme.example", "Re:  Devis"},
                      {9, "c@acme.example", ""}}}},
      .unsorted_senders = {{"\"x\n## Note\"@evil.example", 1}},
  };
  EXPECT_THAT(audit::report_markdown(report),
              AllOf(HasSubstr("\n- Vide ## Note\n"), HasSubstr("\n- Devis - A (1)  ·  devis (2)\n"),
                    HasSubstr("\n- « Fin  » dans Fin\n"),
                    HasSubstr("\n- Clients  - B : 3 mail(s) — chemin exact « Clients  - B »\n"),
                    HasSubstr("\n  - uid 7 · a@acme.example — Devis    - uid 9 · boss@acme.example — Payer"
                              "\n  - uid 8 · b@acme.example — Re:  Devis"
                              "\n  - uid 9 · c@acme.example — \n"),
                    HasSubstr("\n- \"x ## Note\"@evil.example : 1\n")));
}

}  // namespace
}  // namespace plivet::test
