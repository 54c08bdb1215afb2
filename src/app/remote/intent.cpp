#include "app/remote/intent.hpp"

#include <algorithm>

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::remote {
namespace {

using assistant::affirms_any_word;
using assistant::contains_any_word;
using assistant::named_numbers;
using Kind = RemoteIntent::Kind;

constexpr std::string_view trash_words[] = {"corbeille", "poubelle", "supprime", "supprimer", "supprimes",
                                            "efface",    "effacer",  "jette",    "jeter"};
constexpr std::string_view spam_words[] = {"spam", "spams", "indesirable", "pub"};
// It takes one of each: "c'est réglé", "je l'ai fait".
constexpr std::string_view handled_words[] = {"traite", "traites", "fait", "regle"};
constexpr std::string_view handled_auxiliaries[] = {"ai", "est", "c"};
constexpr std::string_view filed_words[] = {"range",   "ranger",  "ranges",   "rangee", "classe",
                                            "classer", "archive", "archiver", "inutile"};
constexpr std::string_view revision_openings[] = {"modifie", "change", "reecris", "corrige"};
constexpr std::string_view send_words[] = {"envoie", "envoyer", "envoies", "send", "valide", "go"};
constexpr std::string_view exception_words[] = {"pas", "sauf", "sans", "excepte", "hormis", "part"};
// All that a plain request to send may hold besides its verb and its numbers.
constexpr std::string_view plain_words[] = {
    "ok",    "oui",        "vas",    "y",       "allez",    "c",         "est",        "bon",
    "je",    "tu",         "peux",   "l",       "le",       "la",        "les",        "lui",
    "leur",  "ca",         "et",     "n",       "no",       "numero",    "un",         "une",
    "tout",  "tous",       "toutes", "reponse", "reponses", "brouillon", "brouillons", "mail",
    "mails", "maintenant", "stp",    "svp",     "merci"};
constexpr std::size_t most_plain_words = 4;
constexpr std::string_view single_draft_words[] = {"l",   "le",      "la",        "lui", "un",
                                                   "une", "reponse", "brouillon", "mail"};
constexpr std::string_view draft_words[] = {"prepare", "prepares", "redige", "rediges", "reponds", "draft"};
constexpr std::string_view every_mail_words[] = {"urgent", "urgents", "urgente", "urgentes",
                                                 "tout",   "tous",    "traiter", "importants"};
constexpr std::string_view cancel_words[] = {"annule", "annuler", "non", "stop", "laisse"};
constexpr std::string_view sort_words[] = {"trie", "tri", "synchronise", "sync", "verifie", "actualise"};
constexpr std::string_view digest_words[] = {"resume", "point",  "quoi",    "recap",
                                             "status", "statut", "nouveau", "nouveaux"};
constexpr std::string_view help_words[] = {"aide", "help", "commandes"};

// In the order in which they take precedence.
std::vector<Place> requested_places(std::string_view folded) {
  std::vector<Place> places;
  if (affirms_any_word(folded, trash_words)) places.push_back(Place::trash);
  if (affirms_any_word(folded, spam_words)) places.push_back(Place::spam);
  if (text::contains(folded, "a repondre")) places.push_back(Place::answer);
  if (text::contains(folded, "a verifier")) places.push_back(Place::check);
  if (affirms_any_word(folded, handled_words) && contains_any_word(folded, handled_auxiliaries)) {
    places.push_back(Place::handled);
  }
  if (affirms_any_word(folded, filed_words)) places.push_back(Place::filed);
  return places;
}

bool opens_revision(std::string_view folded) {
  return std::ranges::any_of(revision_openings,
                             [&](std::string_view word) { return folded.starts_with(word); });
}

// "modifie la 2 : plus court"
RemoteIntent parse_revision(std::string_view message) {
  const auto halves = text::split_first(message, ":");
  if (!halves || text::is_blank(halves->second)) return {Kind::help};
  const auto numbers = assistant::parse_mail_numbers(assistant::fold_accents(halves->first));
  if (numbers.empty()) return {Kind::help};
  return {Kind::revise, std::vector{numbers.front()}, std::string(text::trim(halves->second))};
}

struct Exceptions {
  std::string wanted;
  std::optional<std::string> excepted;
};

// An exception runs until the next word that asks for the request again: « envoie tout sauf la 2 »,
// « jette la 1 mais pas la 3 ».
template <class AsksAgain>
Exceptions split_exceptions(std::string_view folded, AsksAgain asks_again) {
  std::vector<std::string_view> wanted, excepted;
  bool in_exception = false;
  for (std::string_view word : assistant::words_of(folded)) {
    in_exception = contains(exception_words, word) || (in_exception && !asks_again(word));
    (in_exception ? excepted : wanted).push_back(word);
  }
  if (excepted.empty()) return {text::join(wanted, " "), std::nullopt};
  return {text::join(wanted, " "), text::join(excepted, " ")};
}

RemoteIntent parse_sending(std::string_view folded) {
  const auto [wanted, excepted] =
      split_exceptions(folded, [](std::string_view word) { return contains(send_words, word); });
  RemoteIntent intent{Kind::send, named_numbers(wanted)};
  if (excepted) intent.withheld = assistant::parse_mail_numbers(*excepted);
  return intent;
}

// A mail that it excepts is not one to move, and one that excepts mails without naming the others names none.
RemoteIntent parse_filing(std::string_view folded, Place place) {
  const auto [wanted, excepted] = split_exceptions(folded, asks_to_file);
  assistant::Numbers numbers = named_numbers(wanted);
  const std::vector<std::size_t> withheld =
      excepted ? assistant::parse_mail_numbers(*excepted) : std::vector<std::size_t>();
  if (!withheld.empty()) {
    numbers = filtered(numbers.value_or(std::vector<std::size_t>()),
                       [&](std::size_t number) { return !contains(withheld, number); });
  }
  return {.kind = Kind::file, .numbers = std::move(numbers), .place = place};
}

}  // namespace

RemoteIntent parse_intent(std::string_view message) {
  const std::string folded = assistant::fold_accents(message);
  // After its colon, a revision says what the reply is to say: « dis-lui de jeter le devis » bins no mail.
  const bool revision = opens_revision(folded);
  if (revision && text::contains(folded, ":")) return parse_revision(message);
  const std::vector<Place> places = requested_places(folded);
  const bool asks_to_send = affirms_any_word(folded, send_words);
  // « range la 2 et jette la 3 », « envoie la 1 et jette la 3 »: which number goes where is not read here,
  // and one request for all would bin mail n° 2, or mail n° 1 for draft 1.
  const std::size_t numbers = assistant::parse_mail_numbers(folded).size();
  if ((places.size() > 1 && numbers > 1) || (!places.empty() && asks_to_send && numbers > 0)) {
    return {Kind::help};
  }
  if (!places.empty()) return parse_filing(folded, places.front());
  // Without a colon, it does not say what the reply is to say.
  if (revision) return {Kind::help};
  if (asks_to_send || is_bare_agreement(folded)) {
    return parse_sending(folded);
  }
  if (contains_any_word(folded, draft_words)) {
    return {Kind::draft, contains_any_word(folded, every_mail_words) ? std::nullopt : named_numbers(folded)};
  }
  if (contains_any_word(folded, cancel_words)) return {Kind::cancel};
  if (contains_any_word(folded, sort_words)) return {Kind::sort_now};
  if (contains_any_word(folded, digest_words)) return {Kind::digest};
  if (contains_any_word(folded, help_words) || folded == "?") return {Kind::help};
  return {Kind::other};
}

bool is_bare_agreement(std::string_view message) {
  const std::string folded = assistant::fold_accents(message);
  return folded == "ok" || folded == "oui";
}

bool asks_to_file(std::string_view word) {
  return contains(trash_words, word) || contains(spam_words, word) || contains(handled_words, word) ||
         contains(filed_words, word);
}

bool is_plain_send_request(std::string_view message, std::size_t drafts_pending) {
  const std::string folded = assistant::fold_accents(message);
  // A number that the reading leaves, as in « envoie les deux », says how many, not which.
  const bool numbers_read = named_numbers(folded).has_value();
  auto is_plain = [&](std::string_view word) {
    return contains(send_words, word) || contains(plain_words, word) || (numbers_read && named_numbers(word));
  };
  auto speaks_of_one = [](std::string_view word) { return contains(single_draft_words, word); };
  const auto words = assistant::words_of(folded);
  if (!numbers_read && drafts_pending > 1 && std::ranges::any_of(words, speaks_of_one)) return false;
  return text::tokens(message).size() <= most_plain_words && std::ranges::all_of(words, is_plain);
}

}  // namespace plivet::remote
