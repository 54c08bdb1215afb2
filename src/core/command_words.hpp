#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/record.hpp"

// Reads the short commands, in French, that the user types or dictates to the remote assistant.
namespace plivet {

// Where the user can ask for a mail to go.
PLIVET_ENUM(Place, answer, check, filed, handled, spam, trash)

namespace assistant {

// Trimmed, in lower case, without French accents: the form that every `folded` argument has.
std::string fold_accents(std::string_view message);

// The runs of letters and digits.
std::vector<std::string_view> words_of(std::string_view message);
bool contains_any_word(std::string_view folded, std::span<const std::string_view> wanted);
// The same, passing over a word that is negated: "n'envoie pas", "envoie rien", "sans envoyer".
bool affirms_any_word(std::string_view folded, std::span<const std::string_view> wanted);

// The whole text must be the word: "rangé", "à vérifier", "trash".
std::optional<Place> parse_bucket_word(std::string_view word);

// The distinct numbers from 1 to 50, in digits or in words, in the order said.
std::vector<std::size_t> parse_mail_numbers(std::string_view folded);

// The numbers that a request names. Absent when it names none, which usually means "all"; empty when it names
// some but none that a mail or a draft could have.
using Numbers = std::optional<std::vector<std::size_t>>;
Numbers named_numbers(std::string_view folded);

// A key that two spellings of one name usually share: "philippe" and "filipe" give "filipe".
std::string word_set(std::string_view folded);
// The keys of the words that may name a sender.
std::vector<std::string> command_keywords(std::string_view folded);

}  // namespace assistant
}  // namespace plivet
