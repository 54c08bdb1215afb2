#include "app/sync/lessons.hpp"

#include "ai/triage_prompt.hpp"
#include "base/json.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::sync {
namespace {

constexpr std::size_t subject_length = 90;

std::string_view meaning_of(Bucket bucket) {
  switch (bucket) {
    case Bucket::answer:
      return "a real person waits for a reply (needs_reply true, importance at least normal)";
    case Bucket::check:
      return "important to look at, no reply needed (importance high)";
    case Bucket::filed:
      return "nothing to do, just filed (importance low, needs_reply false)";
    case Bucket::spam:
      break;
  }
  return "spam";
}

std::string sender_of(const Address& from) {
  const std::string name = ai::header_text(from.name.value_or(""));
  const std::string email = ai::header_text(from.email);
  return name.empty() ? email : fmt::format("{} <{}>", name, email);
}

Preset lesson_from(const RecentChoice& choice) {
  std::vector<std::string> outcome;
  if (choice.category) outcome.push_back(fmt::format("category {}", id_of(*choice.category)));
  if (choice.bucket) outcome.emplace_back(meaning_of(*choice.bucket));
  // The sender wrote the name, the address and the subject, and a lesson is the user's word: each stays on
  // its line, within its quotes and without a tag, so that it cannot pass for another lesson, a lesson on
  // another sender's mail or the prompt's own text.
  const std::string subject = ai::header_text(text::first_chars(choice.email.subject, subject_length));
  return {.id = std::string(ai::lesson_id_prefix) + choice.email.id,
          .name = "Correction",
          .instructions = fmt::format("From {}, subject {} -> {}", json::write(sender_of(choice.email.from)),
                                      json::write(subject), text::join(outcome, "; "))};
}

}  // namespace

std::vector<Preset> render_lessons(const std::vector<RecentChoice>& choices) {
  return mapped(choices, lesson_from);
}

}  // namespace plivet::sync
