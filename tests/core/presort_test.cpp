#include "core/presort.hpp"

#include "core/domains.hpp"
#include "core/subjects.hpp"
#include "support/expect.hpp"

namespace plivet::test {
namespace {

using enum Signal;

const Header bulk{"List-Unsubscribe", "<mailto:stop@boutique.example>"};

EmailMessage mail(std::string from, std::string subject, std::vector<Header> headers = {},
                  std::string body = "") {
  return {.from = {.email = from}, .subject = subject, .headers = headers, .body_text = body};
}

EmailMessage named(std::string name, EmailMessage email) {
  email.from.name = name;
  return email;
}

EmailMessage replying_to(std::string id, EmailMessage email) {
  email.references = {"other@x", id};
  return email;
}

const ClassifyContext context{.contacts = {"amie@client.example", "moi@atelier.example"},
                              .recent_sent_ids = {"sent@x"},
                              .known_ids = {"old@x"},
                              .own_domains = {"atelier.example"},
                              .own_addresses = {"moi@atelier.example"},
                              .answered_ids = {"answered@x"}};

std::string decision_on(const EmailMessage& email) {
  auto decision = rules::presort(email, context, {}).decision;
  return decision ? fmt::format("{} {}", id_of(decision->category), id_of(decision->importance)) : "none";
}

TEST(Presort, DecidesOnlyWhatIsClear) {
  auto authenticated = [](std::string results) {
    return std::vector<Header>{{"authentication-results", results}};
  };
  const std::pair<EmailMessage, std::string_view> cases[] = {
      {mail("x@a.example", "Bonjour"), "none"},
      {replying_to("sent@x", mail("x@a.example", "Re: Facture")), "expected_reply high"},
      {replying_to("sent@x", mail("x@a.example", "Absent", {{"Auto-Submitted", "Auto-Replied"}})),
       "notification low"},
      {replying_to("old@x", mail("x@a.example", "Facture")), "none"},

      {mail("x@a.example", "Salut", authenticated("SPF=fail")), "spam low"},
      {mail("x@a.example", "Salut", authenticated("spf=fail dkim=pass")), "none"},
      {mail("amie@client.example", "Salut", authenticated("dmarc=fail")), "none"},
      {mail("info@belfius.be", "Salut", authenticated("spf=none")), "spam low"},
      {mail("info@news.belfius.be", "Nos offres", {bulk}), "none"},
      // The server may have checked the other sender.
      {mail("info@belfius.be", "Salut",
            {{"From", "x@piege.example"},
             {"From", "Belfius <info@belfius.be>"},
             {"Authentication-Results", "dmarc=pass"}}),
       "spam low"},
      {mail("x@a.example", "Salut", {{"From", "X <x@a.example>"}, {"from", "X@A.example"}}), "none"},
      {named("' KBC   Bank'", mail("x@a.example", "Votre carte")), "spam low"},
      {named("KBC Bank", mail("x@mail.kbc.be", "Votre carte")), "none"},
      {named("KBC", mail("x@belfius.be", "Votre carte")), "spam low"},
      // Shown as the brand's name, though written otherwise.
      {named("Bel\u200Bfius", mail("x@a.example", "Votre carte")), "spam low"},
      {named("\uFF2B\uFF22\uFF23 Bank", mail("x@a.example", "Votre carte")), "spam low"},
      {mail("x@suivi-bpost.example", "Votre colis"), "spam low"},
      {named("ING Direct", mail("x@a.example", "Salut")), "none"},

      {mail("MAILER-DAEMON@a.example", "Undelivered"), "notification high"},
      {mail("x@a.example", "Lu",
            {{"Content-Type", "multipart/report; report-type=disposition-notification"}}),
       "notification low"},
      {mail("messages-noreply@linkedin.com", "Léa vous écrit"), "recruitment high"},
      {mail("alert@fr.indeed.com", "Offres"), "recruitment normal"},
      {mail("billing-noreply@linkedin.com", "Your receipt"), "invoice normal"},
      {mail("julie@randstad.be", "Mission"), "none"},
      {mail("julie@randstad.be", "Missions", {bulk}), "recruitment normal"},

      {mail("moi@atelier.example", "Facture"), "none"},
      {mail("x@a.example", "[EXT] Fwd : facture"), "none"},
      {mail("x@a.example", "Re[2]: Facture"), "invoice normal"},
      {mail("x@a.example", "Manufacture, facturé, éfacture"), "none"},
      {mail("x@a.example", "« Facture »", {}, "Rappel de paiement"), "invoice high"},
      {mail("x@a.example", "Mars", {}, "Votre facture : 120EUR"), "invoice normal"},
      {mail("x@a.example", "Mars", {}, "Votre facture : € total9"), "none"},
      {mail("x@a.example", "Mars", {}, "Votre facture europe 2024"), "none"},
      {mail("x@a.example", "Promo", {bulk}, "Baissez votre facture de 20 €"), "newsletter low"},
      // Written with the accents apart from their letters.
      {mail("x@a.example", "Votre rec\u0327u de paiement"), "invoice normal"},
      {mail("x@a.example", "Re\u0301 : facture"), "none"},

      {mail("do.not.reply@a.example", "Connexion", {}, "Votre CODE DE VÉRIFICATION"), "notification normal"},
      {mail("noreply@a.example", "Votre code de ve\u0301rification"), "notification normal"},
      {mail("mynotification@a.example", "Votre code de vérification"), "none"},
      {mail("info-notification@a.example", "Votre colis arrive"), "notification normal"},
      {mail("notification@facebookmail.com", "Du nouveau"), "notification low"},
      {mail("x@a.example", "Dossier", {}, "Bonjour\r\n\r\nMe Dupont, Avocate"), "administrative high"},
      {mail("x@a.example", "Dossier", {}, "Merci\n > Me Dupont, Avocate"), "none"},
      {mail("x@a.example", "Invitation : point"), "meeting normal"},
      {mail("x@a.example", "Invitation : webinaire", {bulk}), "newsletter low"},
      {mail("amie@client.example", "Nouvelles", {{"Precedence", "Bulk"}}), "none"},
  };
  for (const auto& [email, expected] : cases) EXPECT_EQ(decision_on(email), expected) << json::write(email);
}

TEST(Presort, ListsSignalsInOrder) {
  EmailMessage email =
      replying_to("sent@x", mail("NoReply@Atelier.example", "Invitation", {bulk, {"Auto-Submitted", ""}}));
  email.message_id = "answered@x";
  email.has_attachments = true;
  EXPECT_THAT(rules::find_signals(email, context),
              ElementsAre(bulk_mail, no_reply_sender, auto_generated, unknown_sender, already_answered,
                          thread_continuation, same_organisation, calendar_invite, has_attachments));

  email = replying_to("sent@x", mail("Amie@client.example", "Merci", {{"Auto-Submitted", " No"}}));
  email.message_id = "answered@x";
  EXPECT_THAT(rules::find_signals(email, context),
              ElementsAre(known_contact, already_answered, reply_to_awaited));
  EXPECT_EQ(decision_on(email), "conversation_follow_up normal");
}

TEST(Presort, OnlyTheFirstMatchingPresetAdjustsTheDecision) {
  Condition subject{ConditionType::subject_contains, "facture"};
  std::vector<Preset> presets = {
      {.id = "off", .enabled = false, .conditions = {subject}},
      {.id = "bare"},
      {.id = "later", .conditions = {subject, {ConditionType::category, "invoice"}}},
      {.id = "first", .name = "Compta", .conditions = {subject}, .importance = Importance::critical},
      {.id = "second", .conditions = {subject}, .importance = Importance::low}};
  EXPECT_EQ(json::write(rules::presort(mail("x@a.example", "Facture"), {}, presets)),
            R"({"decision":{"category":"invoice","importance":"critical","confidence":0.88,)"
            R"("reasons":["Facture ou reçu","Preset « Compta »"],"source":"rules",)"
            R"("action":{"type":"move_to","folder":"Compta"}},"signals":["unknown_sender"],)"
            R"("matched_presets":["first","second"]})");
}

TEST(Domains, AFreeMailDomainMustMatchWhole) {
  EXPECT_TRUE(rules::is_free_mail_domain("@@GMail.com"));
  for (auto domain : {"", "mail.gmail.com", "bigmail.com"})
    EXPECT_FALSE(rules::is_free_mail_domain(domain)) << domain;
}

TEST(Subjects, GiveThreadKeysAndReferences) {
  const std::pair<std::string_view, rules::ThreadKey> cases[] = {
      {"RE: TR: Re[2]: Devis  n°42", {"devis n°42", true}},
      {" [Ré] : Antw: Devis: suite ", {"devis: suite"}},
      {"Réf: dossier", {"réf: dossier"}},
      {"Re\u0301: Re\u0301sumé", {"résumé"}},
      {"re suite à notre appel: x", {"re suite à notre appel: x"}}};
  for (const auto& [subject, key] : cases) EXPECT_EQ(rules::thread_key(subject), key) << subject;

  EXPECT_THAT(rules::reference_tokens("Commande 12345 / Dossier AB-2024-077 du 2024, -_X9999_- A1B2 12-34"),
              UnorderedElementsAre("12345", "ab-2024-077", "x9999"));
}

}  // namespace
}  // namespace plivet::test
