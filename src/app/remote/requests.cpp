#include "app/remote/requests.hpp"

#include "app/remote/chat.hpp"
#include "app/remote/digest.hpp"
#include "app/remote/filing.hpp"
#include "app/remote/sender_match.hpp"
#include "app/services/shared_state.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/wording.hpp"

namespace plivet::remote {
namespace {

using Kind = RemoteIntent::Kind;

void sort_now(const Services& services) {
  // A digest goes to the chat by itself.
  if (digest(services)) return;
  send_to_chat(services, signed_text("rien de nouveau à traiter depuis le dernier passage."));
}

// Numbers given against a numbering that can no longer be told would name mails at random. A message that
// answers one of Plivet's may have been written after the points that came since that one.
std::string numbers_unknown(const Services& services, std::optional<int64_t> seen_up_to) {
  if (why_numbers_unknown(services, seen_up_to) == UnknownNumbers::unconfirmed) {
    return signed_text(
        "je ne sais pas si tu avais mon dernier point sous les yeux : Telegram ne me l'a pas confirmé. "
        "Écris « fais le point », puis redonne-moi tes numéros d'après ce nouveau point.");
  }
  return signed_text(
      "je ne sais plus quels mails tes numéros désignaient : ils viennent d'un point plus ancien que le "
      "dernier. Redonne-les-moi d'après le dernier point.");
}

std::string prepare_replies(const Services& services, const RemoteIntent& intent,
                            std::optional<int64_t> seen_up_to) {
  const auto numbered = numbers_seen(services, seen_up_to, inbox_summaries(services.store));
  if (!numbered && intent.numbers) return numbers_unknown(services, seen_up_to);
  const MailRefs mails = mails_to_answer(services.store, numbered.value_or(MailRefs()), intent.numbers);
  if (mails.empty()) return signed_text("personne n'attend de réponse de ta part : rien à préparer.");
  send_to_chat(services, signed_text("je rédige {} réponse(s)…", mails.size()));
  const Drafts drafts = draft_replies(services, mails, std::nullopt);
  if (drafts.empty()) return signed_text("la rédaction a échoué : rien n'est prêt.");
  make_pending(services, drafts, seen_up_to);
  return draft_cards(drafts);
}

std::string send_replies(const Services& services, const Consent& consent) {
  if (!consent.plain_request) {
    return signed_text(
        "je n'ai pas accès à l'IA pour l'instant : pour envoyer, écris simplement « envoie la 1 » ou "
        "« envoie tout ».");
  }
  if (consent.shown != services.state.remote.drafts.copy()) {
    return signed_text(
        "rien n'est parti : les brouillons ont changé depuis ton message. Relis-les, puis écris "
        "« envoie ».");
  }
  const auto selected = select_drafts(consent.shown, consent.intent.numbers);
  if (const auto renewed = renew_changed_drafts(services, selected); !renewed.empty()) {
    const bool single = renewed.size() == 1;
    return signed_text("rien n'est parti : {} depuis que je te {}. {} :\n\n{}",
                       single ? "ce brouillon a changé" : "ces brouillons ont changé",
                       single ? "l'ai montré" : "les ai montrés",
                       single ? "Le voici tel qu'il est maintenant" : "Les voici tels qu'ils sont maintenant",
                       renewed_cards(renewed));
  }
  return signed_text("{}", send_drafts(services, selected));
}

// A number from cards since replaced names another mail's draft, and the rewriting replaces its stored text,
// which the user may have written in the window.
std::string revise_reply(const Services& services, const Consent& consent,
                         std::optional<int64_t> seen_up_to) {
  const RemoteIntent& intent = consent.intent;
  const std::size_t number = intent.numbers.value().front();
  const bool exists = number <= services.state.remote.drafts.copy().size();
  if (exists && consent.other_drafts_in_view) {
    return signed_text(
        "rien n'a changé : les brouillons ont changé depuis ton message. Relis-les, puis redis-moi lequel "
        "modifier.");
  }
  return revise_draft(services, number, intent.instruction, seen_up_to)
      .value_or(signed_text("pas de brouillon n° {}.", number));
}

std::string file_mails(const Services& services, std::string_view message, const RemoteIntent& intent,
                       std::optional<int64_t> seen_up_to) {
  const std::vector<MailSummary> summaries = inbox_summaries(services.store);
  const auto seen = numbers_seen(services, seen_up_to, summaries);
  if (!seen && intent.numbers) return numbers_unknown(services, seen_up_to);
  const MailRefs numbered = seen.value_or(MailRefs());
  const NamedMails named =
      intent.numbers ? NamedMails() : mails_of_named_sender(services.store, message, numbered, summaries);
  // A message that names senders it cannot tell apart means one of their mails, whatever was named last.
  auto is_named = [&](const MailRef& mail) { return named.mails.empty() || contains(named.mails, mail); };
  MailRefs mails = named.one_sender ? named.mails : MailRefs();
  if (mails.empty()) {
    auto meant = mails_to_file(services, numbered, intent.numbers, seen_up_to);
    if (!meant) {
      return signed_text(
          "je ne sais pas de quel mail tu parles : un point qui n'en montrait qu'un a pu croiser tes "
          "messages. Dis-moi lequel : écris « fais le point », puis donne-moi son numéro.");
    }
    mails = std::move(*meant);
  }
  if (mails.empty() && !intent.numbers) mails = sole_waiting_mail(services.store, numbered, summaries);
  if (!std::ranges::all_of(mails, is_named)) mails.clear();
  if (mails.empty())
    return signed_text("lequel ? Donne-moi son numéro dans le point, par exemple « range la 2 ».");

  const FileOutcome outcome = file_mail(services, mails, intent.place, seen_up_to);
  const std::string report = signed_text("{}", filed_sentence(outcome, intent.place));
  return outcome.errors.empty() ? report
                                : fmt::format("{}\nÉchec : {}", report, text::join(outcome.errors, " · "));
}

std::string simple_requests_text(std::string_view error) {
  return fmt::format(
      "Je ne peux pas réfléchir pour l'instant ({}). En attendant, je comprends les demandes simples : "
      "« fais le point », « range la 2 », « la 3 c'est du spam », « prépare les réponses », "
      "« envoie la 1 ».",
      text::trim_end_chars(error, U"."));
}

}  // namespace

void send_overview(const Services& services) {
  const std::vector<MailSummary> summaries = inbox_summaries(services.store);
  send_new_numbering(services,
                     assistant::digest_text(signed_text("le point maintenant"), summaries)
                         .value_or(signed_text("ta boîte est vide.")),
                     {}, summaries);
}

void answer_without_model(const Services& services, std::string_view message, std::string_view error,
                          const Consent& consent, std::optional<int64_t> seen_up_to) {
  const RemoteIntent& intent = consent.intent;
  auto say = [&](const std::string& text) { send_to_chat(services, text); };
  switch (intent.kind) {
    case Kind::digest:
      return send_overview(services);
    case Kind::sort_now:
      return sort_now(services);
    case Kind::draft:
      return say(prepare_replies(services, intent, seen_up_to));
    case Kind::send:
      return say(send_replies(services, consent));
    case Kind::revise:
      return say(revise_reply(services, consent, seen_up_to));
    case Kind::cancel:
      cancel_drafts(services);
      return say(signed_text("brouillons annulés, rien n'est parti."));
    case Kind::file:
      return say(file_mails(services, message, intent, seen_up_to));
    case Kind::help:
    case Kind::other:
      return say(simple_requests_text(error));
  }
}

}  // namespace plivet::remote
