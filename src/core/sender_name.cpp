#include "core/sender_name.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/email.hpp"

namespace plivet {
namespace {

constexpr std::string_view role_words[] = {"info",    "team",    "hello",    "admin",
                                           "sales",   "contact", "bonjour",  "support",
                                           "billing", "noreply", "no-reply", "factures"};
// What people write above their name, folded: never a name itself.
constexpr std::string_view closings[] = {"cordialement",
                                         "bien cordialement",
                                         "tres cordialement",
                                         "bien a vous",
                                         "bien a toi",
                                         "a bientot",
                                         "a tres bientot",
                                         "amicalement",
                                         "bien amicalement",
                                         "amities",
                                         "salutations",
                                         "sinceres salutations",
                                         "meilleures salutations",
                                         "sincerement",
                                         "bien sincerement",
                                         "respectueusement",
                                         "merci",
                                         "merci beaucoup",
                                         "merci d'avance",
                                         "merci par avance",
                                         "en vous remerciant",
                                         "bonne journee",
                                         "belle journee",
                                         "bonne soiree",
                                         "bonne fin de journee",
                                         "bises",
                                         "grosses bises",
                                         "regards",
                                         "best regards",
                                         "kind regards",
                                         "warm regards",
                                         "best",
                                         "all the best",
                                         "best wishes",
                                         "cheers",
                                         "thanks",
                                         "thank you",
                                         "many thanks",
                                         "sincerely",
                                         "yours sincerely",
                                         "yours truly",
                                         "yours faithfully",
                                         "take care"};
constexpr std::size_t shortest_name = 3;
constexpr std::size_t longest_name = 40;
constexpr std::size_t most_words = 5;

bool is_closing(std::string_view line) {
  const std::string words = text::collapse_spaces(text::trim_end_chars(line, U" .!…"));
  return contains(closings, text::fold(text::translate(words, U"’", U"'")));
}

bool looks_like_name(std::string_view line) {
  std::u32string characters = text::to_chars(line);
  return characters.size() >= shortest_name && characters.size() <= longest_name &&
         std::ranges::any_of(characters, text::is_alphabetic) &&
         characters.find_first_of(U",/:@|·0123456789") == std::u32string::npos &&
         text::tokens(line).size() <= most_words && !is_closing(line);
}

bool is_word(std::string_view piece) {
  std::u32string characters = text::to_chars(piece);
  return characters.size() >= shortest_name && std::ranges::all_of(characters, text::is_alphabetic);
}

std::string capitalised(std::string_view word) {
  std::string_view initial = text::first_chars(word, 1);
  return text::upper(initial) + text::lower(word.substr(initial.size()));
}

}  // namespace

std::optional<std::string> signature_name(std::string_view signature) {
  for (std::string_view untrimmed : text::lines(signature)) {
    std::string_view line = text::trim(untrimmed);
    if (line.empty() || line == "--") continue;
    if (looks_like_name(line)) return std::string(line);
    break;
  }
  return std::nullopt;
}

bool is_role_address(std::string_view address) {
  return contains(role_words, text::lower(local_part(address)));
}

std::optional<std::string> name_from_address(std::string_view address) {
  auto is_separator = [](char32_t c) { return c == '.' || c == '_' || c == '-'; };
  std::vector<std::string_view> words = filtered(text::tokens(local_part(address), is_separator), is_word);
  if (words.size() < 2) return std::nullopt;
  return text::join(mapped(words, capitalised), " ");
}

}  // namespace plivet
