#include "ai/verdicts.hpp"

#include <algorithm>

#include "ai/answers.hpp"
#include "base/text.hpp"
#include "core/conditions.hpp"

namespace plivet::ai {
namespace {

using Slots = std::vector<std::optional<Verdict>>;

constexpr float unknown_category_confidence = 0.3f;
constexpr float unstated_confidence = 0.5f;

struct RawVerdict {
  json::Raw id;
  std::string category;
  std::string importance;
  std::optional<float> confidence;
  std::vector<std::string> reasons;
  bool needs_reply = false;
  std::string summary;
};
PLIVET_RECORD(RawVerdict, (id, defaulted), (category, defaulted), (importance, defaulted),
              (confidence, defaulted), (reasons, defaulted), (needs_reply, defaulted), (summary, defaulted))

struct Batch {
  std::vector<RawVerdict> results;
};
PLIVET_RECORD(Batch, results)

Verdict to_verdict(RawVerdict raw) {
  std::optional<Category> category = from_loose_id<Category>(raw.category);
  return {.category = category.value_or(Category::other),
          .importance = from_loose_id<Importance>(raw.importance).value_or(Importance::normal),
          .confidence = category ? std::clamp(raw.confidence.value_or(unstated_confidence), 0.0f, 1.0f)
                                 : unknown_category_confidence,
          .reasons = std::move(raw.reasons),
          .needs_reply = raw.needs_reply,
          .summary = std::move(raw.summary)};
}

// The value after the first `"key":` of broken JSON: up to the next quote if it is quoted, else one word,
// unless only a quoted value will do. A value that runs to the end of the text is not taken, as the cut may
// have fallen inside it: `0.` might have been 0.9, and `1` 10.
std::optional<std::string_view> salvage_field(std::string_view broken, std::string_view key,
                                              bool quoted_only = false) {
  auto around_key = text::split_first(broken, fmt::format(R"("{}")", key));
  if (!around_key) return std::nullopt;
  auto after_colon = text::strip_prefix(text::trim_start(around_key->second), ":");
  if (!after_colon) return std::nullopt;

  std::string_view value = text::trim_start(*after_colon);
  if (value.starts_with('"')) {
    auto quoted = text::split_first(value.substr(1), "\"");
    if (!quoted || quoted->first.empty()) return std::nullopt;
    return quoted->first;
  }
  if (quoted_only) return std::nullopt;
  // Only this one word is looked at: what follows it may be most of the answer.
  std::size_t word_end = 0;
  for (std::size_t position = 0; position < value.size();) {
    const char32_t character = text::next_char(value, position);
    if (text::is_space(character) || character == ',' || character == '}') break;
    word_end = position;
  }
  std::string_view word = value.substr(0, word_end);
  if (word.empty() || word.end() == broken.end()) return std::nullopt;
  return word;
}

std::optional<Verdict> salvage_verdict(std::string_view broken) {
  auto field = [&](std::string_view key) { return std::string(salvage_field(broken, key).value_or("")); };
  if (field("category").empty()) return std::nullopt;
  return to_verdict({.category = field("category"),
                     .importance = field("importance"),
                     .confidence = text::parse_float(field("confidence")),
                     .reasons = {"Réponse du modèle incomplète : catégorie récupérée"},
                     .needs_reply = field("needs_reply") == "true",
                     // A bare word is no sentence: a model that has nothing to say writes null.
                     .summary = std::string(salvage_field(broken, "summary", true).value_or(""))});
}

// Cuts broken JSON where each object opens, so that an id stays with its own fields wherever it stands among
// them. The pieces are visited one by one rather than listed, as an answer may open millions of objects.
template <class Visit>
void for_each_entry(std::string_view broken, Visit visit) {
  std::size_t start = 0;
  for (auto brace = broken.find('{'); brace != std::string_view::npos; brace = broken.find('{', brace + 1)) {
    if (!text::trim_start(broken.substr(brace + 1)).starts_with('"')) continue;
    visit(broken.substr(start, brace - start));
    start = brace;
  }
  visit(broken.substr(start));
}

Slots salvage_verdicts(std::string_view broken, std::size_t mail_count) {
  Slots slots(mail_count);
  for_each_entry(broken, [&](std::string_view entry) {
    auto id = salvage_field(entry, "id");
    if (!id) return;
    auto index = index_from_number(*id, mail_count);
    if (auto verdict = salvage_verdict(entry); index && verdict) slots[*index] = std::move(verdict);
  });
  return slots;
}

}  // namespace

Verdict read_verdict(std::string_view answer) {
  try {
    auto raw = read_answer<RawVerdict>(answer);
    if (raw.category.empty()) throw AiError::unexpected("catégorie absente");
    return to_verdict(std::move(raw));
  } catch (const AiError&) {
    if (auto salvaged = salvage_verdict(answer)) return *salvaged;
    throw;
  }
}

Slots read_verdicts(std::string_view answer, std::size_t mail_count) {
  try {
    auto batch = read_answer<Batch>(answer);
    Slots slots(mail_count);
    for (RawVerdict& raw : batch.results) {
      auto index = index_from_id(raw.id, mail_count);
      if (index && !raw.category.empty()) slots[*index] = to_verdict(std::move(raw));
    }
    return slots;
  } catch (const AiError&) {
    Slots salvaged = salvage_verdicts(answer, mail_count);
    if (std::ranges::none_of(salvaged, [](const auto& slot) { return slot.has_value(); })) throw;
    return salvaged;
  }
}

Classification to_classification(const Verdict& verdict, const EmailMessage& email,
                                 const std::vector<Preset>& presets) {
  Classification result{verdict.category, verdict.importance,        verdict.confidence,
                        verdict.reasons,  ClassificationSource::llm, rules::default_action(verdict.category)};
  rules::MailMatcher matcher(email, verdict.category);
  for (const Preset& preset : presets) {
    // A preset without conditions speaks to the model through its instructions: its importance and action
    // are no verdict on every mail.
    if (!matcher.selects(preset)) continue;
    result.importance = preset.importance.value_or(result.importance);
    result.action = preset.action.value_or(result.action);
  }
  return result;
}

}  // namespace plivet::ai
