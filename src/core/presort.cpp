#include "core/presort.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/conditions.hpp"
#include "core/domains.hpp"
#include "core/mail_text.hpp"
#include "core/subjects.hpp"

namespace plivet::rules {
namespace {

using Decision = std::optional<Classification>;

// Job platforms also write about the user's own account and bills, which is no recruitment.
constexpr std::string_view transactional_tokens[] = {
    "verify",   "account",  "billing",  "invoice",  "receipt",  "payment",  "security",
    "securite", "accounts", "invoices", "receipts", "payments", "password", "verification"};
constexpr std::string_view relay_tokens[] = {"inmail", "message", "messages", "messaging"};

struct Mail {
  const EmailMessage& email;
  const std::vector<Signal>& signals;

  bool has(Signal signal) const { return contains(signals, signal); }
  std::string_view domain() const { return email_domain(email.from.email); }
};

Classification decided(Category category, Importance importance, float confidence, std::string reason) {
  return {category,
          importance,
          confidence,
          {std::move(reason)},
          ClassificationSource::rules,
          default_action(category)};
}

Decision awaited_reply(const Mail& mail) {
  if (!mail.has(Signal::reply_to_awaited)) return std::nullopt;
  if (mail.has(Signal::already_answered)) {
    return decided(Category::conversation_follow_up, Importance::normal, 0.97f,
                   "Réponse à un de vos mails, à laquelle vous avez déjà répondu");
  }
  return decided(Category::expected_reply, Importance::high, 0.99f,
                 "Réponse à un mail que vous avez envoyé, et vous n'y avez pas encore répondu");
}

Decision forgery(const Mail& mail) {
  if (mail.has(Signal::known_contact)) return std::nullopt;
  if (mail.has(Signal::authentication_failed)) {
    return decided(Category::spam, Importance::low, 0.9f,
                   "Échec d'authentification de l'expéditeur (SPF/DKIM/DMARC)");
  }
  if (auto brand = impersonation(mail.email)) {
    return decided(Category::spam, Importance::low, 0.9f,
                   fmt::format("Se fait passer pour {} depuis une adresse qui n'est pas la sienne", *brand));
  }
  return std::nullopt;
}

Decision automatic_answer(const Mail& mail) {
  if (is_non_delivery_report(mail.email)) {
    return decided(Category::notification, Importance::high, 0.95f,
                   "Avis de non-remise : un de vos mails n'a pas été distribué");
  }
  if (is_automatic_reply(mail.email)) {
    return decided(Category::notification, Importance::low, 0.95f,
                   "Réponse automatique (absence, accusé de lecture ou de réception)");
  }
  return std::nullopt;
}

Decision job_platform(const Mail& mail) {
  bool platform = domain_in(mail.domain(), job_platform_domains);
  if (!platform && !(is_automated(mail.signals) && domain_in(mail.domain(), staffing_agency_domains))) {
    return std::nullopt;
  }
  std::vector<std::string> tokens = local_part_tokens(mail.email);
  if (contains_any_of(tokens, transactional_tokens)) return std::nullopt;
  if (platform && !tokens.empty() && contains(relay_tokens, tokens.front())) {
    return decided(Category::recruitment, Importance::high, 0.9f,
                   "Message d'une personne relayé par une plateforme d'emploi");
  }
  return decided(Category::recruitment, Importance::normal, 0.9f,
                 "Plateforme d'emploi ou réseau professionnel (LinkedIn, Indeed…)");
}

Decision by_content(const Mail& mail) {
  MailText wording(mail.email);
  bool automated = is_automated(mail.signals);
  bool bulk = mail.has(Signal::bulk_mail);

  if (automated && wording.gives_a_code()) {
    return decided(Category::notification, Importance::normal, 0.9f,
                   "Code de connexion ou de vérification envoyé automatiquement");
  }
  // Advertising speaks of invoices and prices too, but attaches nothing.
  if (wording.subject_names_an_invoice() ||
      ((!bulk || mail.has(Signal::has_attachments)) && wording.body_bills_an_amount())) {
    return wording.says_overdue() ? decided(Category::invoice, Importance::high, 0.88f,
                                            "Facture en retard de paiement ou rappel")
                                  : decided(Category::invoice, Importance::normal, 0.88f, "Facture ou reçu");
  }
  if (automated && wording.subject_tracks_a_parcel()) {
    return decided(Category::notification, Importance::normal, 0.88f, "Suivi de colis ou de livraison");
  }
  if (automated && domain_in(mail.domain(), social_network_domains)) {
    return decided(Category::notification, Importance::low, 0.9f, "Notification d'un réseau social");
  }
  if (!automated && is_signed_by_a_professional(mail.email.body_text)) {
    return decided(Category::administrative, Importance::high, 0.85f,
                   "Écrit par un avocat, un notaire, un huissier ou un comptable");
  }
  if (!automated && mail.has(Signal::calendar_invite)) {
    return decided(Category::meeting, Importance::normal, 0.85f, "Invitation à un rendez-vous");
  }
  if (bulk && !mail.has(Signal::known_contact) && !is_protected_brand_domain(mail.domain())) {
    return decided(Category::newsletter, Importance::low, 0.85f, "Envoi de masse (lien de désabonnement)");
  }
  return std::nullopt;
}

Decision decide(const Mail& mail) {
  for (auto rule : {awaited_reply, forgery, automatic_answer, job_platform}) {
    if (Decision decision = rule(mail)) return decision;
  }
  // Keywords prove nothing inside a conversation: "Re: Facture" is somebody's question, not an invoice.
  if (mail.has(Signal::from_self) || mail.has(Signal::thread_continuation) ||
      is_reply_or_forward(mail.email.subject)) {
    return std::nullopt;
  }
  return by_content(mail);
}

}  // namespace

Presort presort(const EmailMessage& email, const ClassifyContext& context,
                const std::vector<Preset>& presets) {
  Presort result{.signals = find_signals(email, context)};
  result.decision = decide({email, result.signals});

  MailMatcher matcher(email, std::nullopt);
  for (const Preset& preset : presets) {
    if (!matcher.selects(preset)) continue;
    if (result.decision && result.matched_presets.empty()) {
      result.decision->importance = preset.importance.value_or(result.decision->importance);
      result.decision->reasons.push_back(fmt::format("Preset « {} »", preset.name));
    }
    result.matched_presets.push_back(preset.id);
  }
  return result;
}

}  // namespace plivet::rules
