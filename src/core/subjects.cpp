#include "core/subjects.hpp"

#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::rules {
namespace {

constexpr std::string_view reply_words[] = {"re", "aw", "sv", "ré", "rep", "antw"};
constexpr std::string_view forward_words[] = {"fw", "tr", "wg", "rv", "fwd"};
// What may follow the word, as in "re[2]" or "fw 3".
constexpr std::size_t max_counter_bytes = 4;

bool is_prefix_word(std::string_view word) {
  return contains(reply_words, word) || contains(forward_words, word);
}

std::string_view leading_letters(std::string_view prefix) {
  std::size_t end = 0;
  for (std::size_t next = 0; next < prefix.size() && text::is_alphabetic(text::next_char(prefix, next));) {
    end = next;
  }
  return prefix.substr(0, end);
}

bool looks_like_reference(std::string_view token) {
  constexpr int min_length = 5;
  std::u32string characters = text::to_chars(token);
  auto digits = std::ranges::count_if(characters, text::is_ascii_digit);
  if (digits == 0 || characters.size() < min_length) return false;
  return digits >= min_length || std::ranges::any_of(characters, text::is_alphabetic);
}

}  // namespace

ThreadKey thread_key(std::string_view subject) {
  // « Ré: » may come with its accent written as a mark after the « e ».
  std::string lowered = text::lower_composed(subject);
  std::string_view rest = lowered;
  bool forwarded = false;
  while (auto halves = text::split_first(rest, ":")) {
    std::string_view prefix =
        text::trim_end_chars(text::trim_start_chars(text::trim(halves->first), U"["), U"]");
    std::string_view word = leading_letters(prefix);
    if (!is_prefix_word(word) || prefix.size() > word.size() + max_counter_bytes) break;
    forwarded |= contains(forward_words, word);
    rest = halves->second;
  }
  return {text::collapse_spaces(rest), forwarded};
}

std::set<std::string> reference_tokens(std::string_view subject) {
  auto is_separator = [](char32_t c) { return !text::is_alphanumeric(c) && c != '_' && c != '-'; };
  std::set<std::string> references;
  for (std::string_view piece : text::tokens(subject, is_separator)) {
    std::string token = text::lower(text::trim_chars(piece, U"_-"));
    if (looks_like_reference(token)) references.insert(std::move(token));
  }
  return references;
}

bool is_reply_or_forward(std::string_view subject) {
  subject = text::trim_start(subject);
  if (auto tag = text::split_first(subject, "]"); tag && subject.starts_with('[')) subject = tag->second;
  auto halves = text::split_first(subject, ":");
  return halves && is_prefix_word(text::lower_composed(text::trim(halves->first)));
}

}  // namespace plivet::rules
