#include "app/remote/sender_match.hpp"

#include "app/remote/intent.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "core/command_words.hpp"

namespace plivet::remote {
namespace {

constexpr std::size_t min_name_bytes = 3;
// Shorter names that differ by a letter are different names.
constexpr std::size_t min_chars_to_misspell = 5;

std::vector<MailSummary> numbered_summaries(const MailRefs& numbered,
                                            std::span<const MailSummary> summaries) {
  std::vector<MailSummary> found;
  for (const MailRef& mail : numbered) {
    if (const auto* summary = find_by(summaries, &MailSummary::key, mail_key(mail)))
      found.push_back(*summary);
  }
  return found;
}

// Whether one insertion, deletion or replacement at most turns one into the other.
bool within_one_edit(std::u32string_view a, std::u32string_view b) {
  while (!a.empty() && b.starts_with(a.front())) {
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  while (!a.empty() && b.ends_with(a.back())) {
    a.remove_suffix(1);
    b.remove_suffix(1);
  }
  return a.size() <= 1 && b.size() <= 1;
}

bool sound_alike(std::string_view a, std::string_view b) {
  if (std::min(text::char_count(a), text::char_count(b)) < min_chars_to_misspell) return a == b;
  return within_one_edit(text::to_chars(a), text::to_chars(b));
}

std::ptrdiff_t matching_words(std::string_view folded_sender, const std::vector<std::string>& keywords) {
  return std::ranges::count_if(assistant::words_of(folded_sender), [&](std::string_view word) {
    const std::string key = assistant::word_set(word);
    return word.size() >= min_name_bytes &&
           std::ranges::any_of(keywords, [&](const std::string& said) { return sound_alike(key, said); });
  });
}

// The words that ask for the filing name no sender: « jeter » is not « Peter », nor « réglé » « Régie ».
std::vector<std::string> name_keywords(std::string_view message) {
  const std::string folded = assistant::fold_accents(message);
  const auto names =
      filtered(assistant::words_of(folded), [](std::string_view word) { return !asks_to_file(word); });
  return assistant::command_keywords(text::join(names, " "));
}

}  // namespace

NamedMails mails_of_named_sender(Store& store, std::string_view message, const MailRefs& numbered,
                                 std::span<const MailSummary> summaries) {
  const std::vector<std::string> keywords = name_keywords(message);
  std::ptrdiff_t best_score = 1;
  MailRefs best;
  std::vector<std::string> senders;
  for (const MailSummary& mail : numbered_summaries(numbered, summaries)) {
    const std::string sender = assistant::fold_accents(mail.sender);
    const std::ptrdiff_t score = matching_words(sender, keywords);
    if (score < best_score) continue;
    if (std::exchange(best_score, score) < score) {
      best.clear();
      senders.clear();
    }
    best.push_back(mail_of(store, mail));
    append_unique(senders, sender);
  }
  return {.mails = std::move(best), .one_sender = senders.size() == 1};
}

MailRefs sole_waiting_mail(Store& store, const MailRefs& numbered, std::span<const MailSummary> summaries) {
  const std::vector<MailSummary> candidates = numbered_summaries(numbered, summaries);
  const auto waiting = assistant::digest_mails(candidates);
  return waiting.size() == 1 ? MailRefs{mail_of(store, *waiting.front())} : MailRefs();
}

}  // namespace plivet::remote
