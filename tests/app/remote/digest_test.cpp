#include "app/remote/digest.hpp"

#include "app/services/shared_state.hpp"
#include "app/store/decisions.hpp"
#include "app/store/secrets.hpp"
#include "app/store/settings.hpp"
#include "app/sync/passage.hpp"
#include "support/mail_server.hpp"
#include "support/scripted_bot.hpp"
#include "support/scripted_model.hpp"

namespace plivet::test {
namespace {

struct Digest : testing::Test {
  MailApp app;
  ScriptedBot bot{app};
  ScriptedModel model{app};

  Digest() {
    model.always(ScriptedModel::sorts({{"Commande", "customer_support", "critical"},
                                       {"Relevé", "administrative", "high"},
                                       {"", "quote_request"}}));
  }

  void deliver(const std::string& name, const std::string& subject, std::string_view flags = "") {
    app.server.deliver({.from = fmt::format("{0} <{0}@client.example>", name), .subject = subject}, "INBOX",
                       flags);
  }

  std::optional<std::string> pass() {
    app.clock.advance(1h);
    return remote::digest(app.services);
  }

  // Done with the mail delivered so far.
  void settle() { pass(); }

  std::vector<MailRef> numbered() const { return app.services.state.remote.numberings.copy().back().mails; }
};

TEST_F(Digest, NumbersTheNewMailsAndCountsTheOthers) {
  deliver("Ancien", "Devis");
  settle();
  EXPECT_EQ(pass(), std::nullopt);
  EXPECT_THAT(bot.sent(), IsEmpty());

  bot.link();
  deliver("Banque", "Relevé");
  deliver("Claire", "TR: Commande bloquée [urgent]");
  deliver("Marc", "Déjà lu", "\\Seen");
  const auto text = pass();
  EXPECT_EQ(text, R"(Plivet · passage de 13:00 · 2 nouveaux mails à traiter

À répondre :
1. ‼ Claire — Commande bloquée

À vérifier :
2. Banque — Relevé

Déjà là avant : 2 à répondre.

Dis-moi « prépare les réponses » et je les rédige.)");
  EXPECT_THAT(bot.sent(), ElementsAre(text));
  EXPECT_THAT(mapped(numbered(), &MailRef::uid), ElementsAre(3, 2, 4, 1));
}

// A pass's mark is its start, so that mail stored while it runs waits for the next pass; what the pass's own
// passages brought is in that span too, and was new only once.
TEST_F(Digest, ListsEachNewMailInOneDigestOnly) {
  bot.link();
  deliver("Claire", "Commande");
  pass();
  // Stored as that pass ends, after it has read the inbox.
  deliver("Banque", "Relevé");
  sync::run_account_passage(app.services, {.account_id = alice, .ai = true});
  EXPECT_THAT(pass().value_or(""),
              HasSubstr("· 1 nouveau mail à traiter\n\nÀ vérifier :\n1. Banque — Relevé"));
}

// It comes into a digest once the model has sorted it.
TEST_F(Digest, ListsAMailThatThePassBeforeFoundUnsorted) {
  bot.link();
  model.always(HttpResponse{.status = 500});
  deliver("Claire", "Commande");
  EXPECT_EQ(pass(), std::nullopt);
  model.always(ScriptedModel::sorts({{"", "quote_request"}}));
  EXPECT_THAT(pass().value_or(""),
              HasSubstr("· 1 nouveau mail à traiter\n\nÀ répondre :\n1. Claire — Commande"));
}

// The pass before then seems to lie ahead, after all that this one brings.
TEST_F(Digest, ListsTheMailThatAPassBringsJustAfterTheClockIsSetBack) {
  bot.link();
  deliver("Ancien", "Devis");
  settle();
  app.clock.set("2026-03-10T07:00:00+01:00");
  deliver("Claire", "Point rapide");
  EXPECT_THAT(pass().value_or(""),
              HasSubstr("· 1 nouveau mail à traiter\n\nÀ répondre :\n1. Claire — Point rapide"));
}

// The model never sorts them: the user's word for them is their place.
TEST_F(Digest, ListsTheMailOfASenderTheUserAlwaysAnswers) {
  bot.link();
  deliver("Ancien", "Devis");
  settle();
  store::set_sender_rule(app.store, "vip@client.example", {.bucket = Bucket::answer});
  deliver("vip", "Point rapide");
  EXPECT_THAT(pass().value_or(""),
              HasSubstr("1 nouveau mail à traiter\n\nÀ répondre :\n1. vip — Point rapide"));
  EXPECT_THAT(mapped(numbered(), &MailRef::uid), ElementsAre(2, 1));
}

TEST_F(Digest, HasTelegramFetchNoAddressThatAMailWrites) {
  bot.link();
  deliver("Ancien", "Devis");
  settle();
  deliver("Claire", "Payez sur https://pay.evil.example/claire");
  EXPECT_THAT(pass().value_or(""), HasSubstr("Claire — Payez sur https://pay.evil.example/claire"));
  EXPECT_THAT(bot.fetched(), IsEmpty());
}

TEST_F(Digest, KeepsTheNumbersWhenItCannotBeSent) {
  bot.link();
  deliver("Ancien", "Devis");
  settle();
  deliver("Claire", "Commande");
  bot.refuse_messages("Forbidden: bot was blocked by the user");
  EXPECT_THAT(failure_of([&] { pass(); }), HasSubstr("la conversation avec ton robot a été supprimée"));
  EXPECT_THAT(mapped(numbered(), &MailRef::uid), ElementsAre(1));
}

TEST_F(Digest, LeavesOutAStoredMailThatDoesNotRead) {
  bot.link();
  deliver("Ancien", "Devis");
  settle();
  deliver("Claire", "Commande bloquée");
  // The mail already stored, as if it had just come.
  app.store.execute("UPDATE messages SET email = 'Secret{', received_at = '2099-01-01' WHERE uid = 1");
  testing::internal::CaptureStderr();
  EXPECT_THAT(pass().value_or(""), HasSubstr("1 nouveau mail à traiter"));
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("mail illisible laissé de côté, UID 1"));
}

TEST_F(Digest, FailsAndKeepsItsMarkOnlyWhenEveryAccountFails) {
  store_account(app, app.server.account(bob));
  store::write_secret(app.keyring, store::password_entry(bob), "");
  deliver("Claire", "Devis");
  EXPECT_THAT(pass().value_or(""), HasSubstr("1 nouveau mail à traiter"));

  store::write_secret(app.keyring, store::password_entry(alice), "");
  EXPECT_THAT(failure_of([&] { pass(); }), StartsWith(alice + " : "));
  EXPECT_EQ(store::get_text_setting(app.store, store::keys::last_digest), "2026-03-10 10:00:00");
}

// The window shows each passage's progress, and one that fails reports no end: the pass says all ended.
TEST_F(Digest, TellsTheWindowItHasEndedHoweverItsPassagesEnded) {
  store_account(app, app.server.account(bob));
  store::write_secret(app.keyring, store::password_entry(bob), "");
  pass();
  EXPECT_THAT(app.window.events("sync-progress"), Contains(HasSubstr(bob)));
  EXPECT_THAT(app.window.events("inbox-updated"), ElementsAre("0"));

  store::write_secret(app.keyring, store::password_entry(alice), "");
  EXPECT_THROW(pass(), Error);
  EXPECT_THAT(app.window.events("inbox-updated"), ElementsAre("0", "0"));
}

}  // namespace
}  // namespace plivet::test
