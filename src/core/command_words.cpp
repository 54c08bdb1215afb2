#include "core/command_words.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::assistant {
namespace {

constexpr std::size_t highest_mail_number = 50;
constexpr std::size_t min_keyword_bytes = 3;

constexpr std::u32string_view accented = U"àâçèéêëîïôùû’";
constexpr std::u32string_view unaccented = U"aaceeeeiiouu'";

constexpr std::pair<std::string_view, Place> place_words[] = {
    {"answer", Place::answer},  {"repondre", Place::answer}, {"check", Place::check},
    {"verifier", Place::check}, {"filed", Place::filed},     {"range", Place::filed},
    {"ranges", Place::filed},   {"done", Place::handled},    {"traite", Place::handled},
    {"spam", Place::spam},      {"trash", Place::trash},     {"corbeille", Place::trash}};

constexpr std::pair<std::string_view, std::size_t> number_words[] = {
    {"premier", 1}, {"premiere", 1},  {"deux", 2},   {"second", 2},    {"seconde", 2}, {"deuxieme", 2},
    {"trois", 3},   {"troisieme", 3}, {"quatre", 4}, {"quatrieme", 4}, {"cinq", 5},    {"cinquieme", 5},
    {"six", 6},     {"sixieme", 6},   {"sept", 7},   {"septieme", 7},  {"huit", 8},    {"huitieme", 8},
    {"neuf", 9},    {"neuvieme", 9},  {"dix", 10},   {"dixieme", 10}};
// After these a number word is a quantity: "les deux".
constexpr std::string_view plural_articles[] = {"tous", "toutes", "les", "des", "aux", "ces"};
// Only after these is "un" a number rather than an article.
constexpr std::string_view number_markers[] = {"l", "n", "le", "la", "no", "numero"};
// Numbers that are noticed but not read.
constexpr std::string_view other_number_words[] = {
    "zero",  "onze",  "onzieme", "douze",    "douzieme",  "treize",   "quatorze", "quinze",
    "seize", "vingt", "trente",  "quarante", "cinquante", "soixante", "cent",     "mille"};

constexpr std::string_view negations_before[] = {"ne",    "n",   "pas", "jamais", "rien", "sans",
                                                 "avant", "not", "don", "dont",   "never"};
// Spoken French drops the "ne": "envoie-la surtout pas".
constexpr std::string_view negations_after[] = {"pas", "jamais", "rien", "plus", "aucun", "aucune"};
constexpr std::string_view words_before_negation[] = {"le",  "la", "les",     "lui", "leur",
                                                      "moi", "en", "surtout", "donc"};

constexpr std::string_view stop_words[] = {
    "mail",      "mails",    "message",  "messages",  "courriel", "celui",    "celle",    "ranger",
    "range",     "ranges",   "rangee",   "classe",    "classer",  "archive",  "archiver", "peux",
    "peut",      "pourrais", "merci",    "stp",       "svp",      "dans",     "avec",     "pour",
    "les",       "des",      "une",      "mets",      "mettre",   "met",      "est",      "spam",
    "corbeille", "poubelle", "supprime", "supprimer", "efface",   "repondre", "verifier", "traite",
    "fait",      "tout",     "tous",     "cela",      "ici",      "plus",     "pas",      "utile",
    "besoin",    "compte",   "tenir",    "envoie",    "prepare",  "reponse",  "reponds",  "dernier",
    "nouveau",   "boite"};

template <class Value, std::size_t size>
std::optional<Value> meaning(const std::pair<std::string_view, Value> (&table)[size], std::string_view word) {
  const auto* row = find_by(table, &std::pair<std::string_view, Value>::first, word);
  return row ? std::optional(row->second) : std::nullopt;
}

std::optional<std::size_t> number_of(std::string_view word, std::string_view previous) {
  std::string_view digits = word.substr(0, word.find_first_not_of("0123456789"));
  if (!digits.empty()) return text::parse_integer<std::size_t>(digits);
  if (contains(plural_articles, previous)) return std::nullopt;
  if ((word == "un" || word == "une") && contains(number_markers, previous)) return 1;
  return meaning(number_words, word);
}

bool is_negated(std::span<const std::string_view> clause, std::size_t position) {
  for (std::size_t before = 0; before < position; ++before) {
    const bool is_number_sign = clause[before] == "n" && text::is_ascii_digit(clause[before + 1].front());
    if (contains(negations_before, clause[before]) && !is_number_sign) return true;
  }
  auto rest = clause.subspan(position + 1);
  const auto* next =
      find_first(rest, [](std::string_view word) { return !contains(words_before_negation, word); });
  return next && contains(negations_after, *next);
}

bool ends_clause(char32_t character) {
  return contains(std::u32string_view(U",.;:!?\n"), character);
}

}  // namespace

std::string fold_accents(std::string_view message) {
  // A phone may write an accent as a mark after its letter.
  return text::translate(text::lower_composed(text::trim(message)), accented, unaccented);
}

std::vector<std::string_view> words_of(std::string_view message) {
  return text::tokens(message, [](char32_t c) { return !text::is_alphanumeric(c); });
}

bool contains_any_word(std::string_view folded, std::span<const std::string_view> wanted) {
  return contains_any_of(words_of(folded), wanted);
}

bool affirms_any_word(std::string_view folded, std::span<const std::string_view> wanted) {
  for (std::string_view clause : text::tokens(folded, ends_clause)) {
    const std::vector<std::string_view> words = words_of(clause);
    for (std::size_t position = 0; position < words.size(); ++position) {
      if (contains(wanted, words[position]) && !is_negated(words, position)) return true;
    }
  }
  return false;
}

std::optional<Place> parse_bucket_word(std::string_view word) {
  std::string folded = fold_accents(word);
  return meaning(place_words, text::strip_prefix(folded, "a ").value_or(folded));
}

std::vector<std::size_t> parse_mail_numbers(std::string_view folded) {
  std::vector<std::size_t> numbers;
  std::string_view previous;
  for (std::string_view word : words_of(folded)) {
    auto number = number_of(word, std::exchange(previous, word));
    if (number && *number >= 1 && *number <= highest_mail_number) append_unique(numbers, *number);
  }
  return numbers;
}

Numbers named_numbers(std::string_view folded) {
  std::vector<std::size_t> numbers = parse_mail_numbers(folded);
  auto is_number = [](std::string_view word) {
    return text::is_ascii_digit(word.front()) || contains(other_number_words, word);
  };
  if (numbers.empty() && std::ranges::none_of(words_of(folded), is_number)) return std::nullopt;
  return numbers;
}

std::string word_set(std::string_view folded) {
  std::u32string key;
  for (char32_t character : text::to_chars(text::replace_all(folded, "ph", "f"))) {
    if (character == 'y') character = 'i';
    if (character != 'h' && !key.ends_with(character)) key += character;
  }
  return text::from_chars(key);
}

std::vector<std::string> command_keywords(std::string_view folded) {
  auto is_keyword = [](std::string_view word) {
    return word.size() >= min_keyword_bytes && !contains(stop_words, word);
  };
  return mapped(filtered(words_of(folded), is_keyword), word_set);
}

}  // namespace plivet::assistant
