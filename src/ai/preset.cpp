#include "ai/preset.hpp"

#include "ai/answers.hpp"
#include "ai/texts.hpp"
#include "ai/triage_prompt.hpp"
#include "base/text.hpp"
#include "core/conditions.hpp"
#include "core/domains.hpp"

namespace plivet::ai {
namespace {

constexpr std::size_t example_body_chars = 600;
constexpr std::size_t name_chars = 48;
constexpr std::size_t answer_tokens = 1200;

struct RawCondition {
  std::string type;
  std::string value;
};
PLIVET_RECORD(RawCondition, (type, defaulted), (value, defaulted))

struct RawPreset {
  std::string name;
  std::string summary;
  std::string instructions;
  std::string folder;
  std::string bucket;
  std::vector<RawCondition> conditions;
  std::string importance;
  std::string category;
};
PLIVET_RECORD(RawPreset, (name, defaulted), (summary, defaulted), (instructions, defaulted),
              (folder, defaulted), (bucket, defaulted), (conditions, defaulted), (importance, defaulted),
              (category, defaulted))

// An address condition holds blind to the case of ASCII letters alone, so only those are lowered: an address
// lowered whole would miss its own sender once it held "É".
Condition address_condition(std::string_view address) {
  return {ConditionType::from_address, text::ascii_lower(address)};
}

Condition from_sender_of(const EmailMessage& example) {
  return address_condition(example.from.email);
}

// A rule on a free-mail domain would catch strangers, so it is narrowed to the example's sender.
std::optional<Condition> domain_condition(std::string_view value, const EmailMessage* example) {
  std::string domain = text::lower(text::trim_start_chars(value, U"@"));
  if (domain.empty()) return std::nullopt;
  if (!rules::is_free_mail_domain(domain)) return Condition{ConditionType::from_domain, domain};
  if (example && text::equals_ignore_ascii_case(rules::email_domain(example->from.email), domain)) {
    return from_sender_of(*example);
  }
  return std::nullopt;
}

// One character at a time, as the original is read below: lowering a whole word would end a Greek one in a
// final sigma that no single character lowers to.
std::string lowered_by_character(std::string_view text) {
  std::string lowered;
  for (std::size_t position = 0; position < text.size();) {
    std::string character;
    text::append_char(character, text::next_char(text, position));
    lowered += text::lower(character);
  }
  return lowered;
}

// The piece of `original` that the prompt showed as `shown`, sought blind to case: the prompt turns each "<"
// into a look-alike and each run of white space into one space.
std::optional<std::string_view> piece_shown_as(std::string_view original, std::string_view shown) {
  std::string seen;                 // the original as the prompt showed it, in lower case
  std::vector<std::size_t> starts;  // for each byte of `seen`, where its character begins in the original
  std::vector<std::size_t> ends;
  bool after_space = false;
  for (std::size_t position = 0; position < original.size();) {
    const std::size_t start = position;
    const char32_t character = text::next_char(original, position);
    if (text::is_space(character)) {
      after_space = !seen.empty();
      continue;
    }
    std::string piece = std::exchange(after_space, false) ? " " : "";
    text::append_char(piece, character);
    piece = lowered_by_character(text::defused_tags(piece));
    seen += piece;
    starts.insert(starts.end(), piece.size(), start);
    ends.insert(ends.end(), piece.size(), position);
  }
  const std::string wanted = lowered_by_character(text::collapse_spaces(shown));
  const std::size_t at = seen.find(wanted);
  if (wanted.empty() || at == std::string::npos) return std::nullopt;
  return original.substr(starts[at], ends[at + wanted.size() - 1] - starts[at]);
}

// The model read the example as its prompt showed it, so a condition that it wrote from what it read may miss
// the mail itself: such a condition is written back in the mail's own characters.
Condition as_in_example(Condition condition, const EmailMessage* example) {
  if (!example || rules::MailMatcher(*example, std::nullopt).matches(condition)) return condition;
  auto piece_of = [&](std::string_view original) { return piece_shown_as(original, condition.value); };
  std::optional<std::string_view> piece;
  switch (condition.type) {
    case ConditionType::subject_contains:
      piece = piece_of(example->subject);
      break;
    case ConditionType::body_contains:
      piece = piece_of(text::first_chars(example->body_text, example_body_chars));
      break;
    case ConditionType::from_address:
      if (piece_of(example->from.email) == example->from.email) return from_sender_of(*example);
      break;
    default:
      break;
  }
  if (piece) condition.value = std::string(*piece);
  return condition;
}

std::optional<Condition> to_condition(const RawCondition& raw, const EmailMessage* example) {
  std::string_view value = text::trim(raw.value);
  std::optional<ConditionType> type = from_id<ConditionType>(text::trim(raw.type));
  if (!type || type == ConditionType::account || value.empty()) return std::nullopt;

  if (type == ConditionType::from_domain) return domain_condition(value, example);
  if (type == ConditionType::from_address) return as_in_example(address_condition(value), example);
  if (type != ConditionType::category) return as_in_example({*type, std::string(value)}, example);
  if (auto category = from_loose_id<Category>(value)) return Condition{*type, std::string(id_of(*category))};
  return std::nullopt;
}

std::vector<Condition> to_conditions(const std::vector<RawCondition>& raws, const EmailMessage* example) {
  std::vector<Condition> conditions;
  for (const RawCondition& raw : raws) {
    auto condition = to_condition(raw, example);
    if (condition && (conditions.empty() || conditions.back() != *condition)) {
      conditions.push_back(*condition);
    }
  }
  if (conditions.empty() && example) conditions.push_back(from_sender_of(*example));
  return conditions;
}

// Its sender wrote it, and the user's sentence follows it.
std::string example_block(const EmailMessage* example) {
  if (!example) return "Pas de mail d'exemple.";
  return fmt::format("<mail_exemple>\nDe : {} <{}>\nObjet : {}\n{}\n</mail_exemple>",
                     header_text(example->from.name.value_or("")), header_text(example->from.email),
                     header_text(example->subject),
                     text::defused_tags(text::first_chars(example->body_text, example_body_chars)));
}

}  // namespace

// The sorting prompt gives each rule a line that opens with its name, so a line break in the name of the
// model's choice, or of the sender's, would start a rule of its own there.
std::string rule_name(std::string_view proposed, const EmailMessage* example) {
  if (!text::is_blank(proposed)) {
    const std::string name = text::collapse_spaces(proposed);
    return std::string(text::first_chars(name, name_chars));
  }
  // A name left blank would stop the rule at its saving, and the user has no field to give it one.
  if (example) {
    for (const std::string& fallback :
         {example->from.name.value_or(""), std::string(rules::email_domain(example->from.email))}) {
      if (std::string name = text::collapse_spaces(fallback); !name.empty()) return name;
    }
  }
  return "Ma règle";
}

PresetDraft suggest_preset(const Provider& provider, std::string_view sentence,
                           const std::vector<std::string>& folder_paths, const EmailMessage* example) {
  std::string question = fmt::format(
      "<categories>\n{}</categories>\n<dossiers_existants>\n{}\n</dossiers_existants>\n{}\n"
      "<consigne>\n{}\n</consigne>",
      category_lines(" : "), folder_paths.empty() ? "aucun" : text::join(folder_paths, "\n"),
      example_block(example), sentence);
  ChatRequest request =
      json_request(std::string(text::trim_end(texts::preset_prompt_txt)), question, answer_tokens);
  request.temperature = 0.1f;
  return read_completion(provider.complete(request),
                         [&](auto answer) { return parse_preset_draft(answer, sentence, example); });
}

PresetDraft parse_preset_draft(std::string_view answer, std::string_view description,
                               const EmailMessage* example) {
  auto raw = read_answer<RawPreset>(answer);
  Preset preset{.name = rule_name(raw.name, example),
                .description = std::string(text::trim(description)),
                .conditions = to_conditions(raw.conditions, example),
                .instructions = std::string(text::trim(raw.instructions)),
                .importance = from_loose_id<Importance>(raw.importance),
                .bucket = from_loose_id<Bucket>(raw.bucket),
                .category = from_loose_id<Category>(raw.category)};
  if (preset.conditions.empty() && preset.instructions.empty()) {
    throw AiError::unexpected("l'IA n'a pas su dire quels mails la règle vise");
  }
  return {.preset = std::move(preset),
          .folder_path = text::non_blank(text::trim_chars(text::trim(raw.folder), U"/")),
          .summary = std::string(text::trim(raw.summary))};
}

}  // namespace plivet::ai
