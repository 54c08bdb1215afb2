#include "ai/assistant.hpp"

#include "ai/answers.hpp"
#include "ai/raw_action.hpp"
#include "ai/texts.hpp"
#include "base/text.hpp"

namespace plivet::ai {
namespace {

constexpr int64_t highest_number = 99;

struct RawAnswer {
  std::string reply;
  std::vector<RawAction> actions;
  // Some models write a single action among the answer's own keys.
  std::string action;
  std::vector<int64_t> numbers;
  std::string place;
  std::string instruction;
};
PLIVET_RECORD(RawAnswer, (reply, defaulted), (actions, defaulted), (action, defaulted), (numbers, defaulted),
              (place, defaulted), (instruction, defaulted))

// Mails, and the models and cards that drew on them, fill these blocks: nothing in one can end it.
std::string block(std::string_view tag, std::string_view content) {
  return fmt::format("<{0}>\n{1}\n</{0}>\n", tag,
                     text::is_blank(content) ? "aucun" : text::defused_tags(content));
}

std::string context_message(const AssistantContext& context) {
  std::string message = block("conversation", context.conversation) + block("boite", context.mailbox) +
                        block("brouillons", context.drafts) +
                        block("dernier_mail_evoque", context.last_mentioned);
  if (!text::is_blank(context.results)) message += block("resultats", context.results);
  return message + fmt::format("<message>\n{}\n</message>", context.message);
}

assistant::Numbers usable_numbers(const std::vector<int64_t>& written) {
  if (written.empty()) return std::nullopt;
  std::vector<std::size_t> numbers;
  for (int64_t number : written) {
    if (number < 0) throw AiError::unexpected(fmt::format("numéro négatif : {}", number));
    if (number >= 1 && number <= highest_number) numbers.push_back(static_cast<std::size_t>(number));
  }
  return numbers;
}

std::optional<AssistantAction> checked_action(const RawAction& raw) {
  AssistantAction action{.numbers = usable_numbers(raw.numbers),
                         .instruction = std::string(text::trim(raw.instruction))};
  const auto verb = from_loose_id<AssistantVerb>(raw.verb);
  if (!verb) return std::nullopt;
  action.verb = *verb;

  const bool has_number = action.numbers && !action.numbers->empty();
  if (verb == AssistantVerb::read && !has_number) return std::nullopt;
  if (verb == AssistantVerb::revise && (!has_number || action.instruction.empty())) return std::nullopt;
  if (verb == AssistantVerb::file) {
    const auto place = assistant::parse_bucket_word(raw.place);
    if (!place) return std::nullopt;
    action.place = *place;
  }
  return action;
}

}  // namespace

ChatRequest assistant_request(const AssistantContext& context) {
  return {.messages = {{ChatRole::system, std::string(text::trim_end(texts::assistant_prompt_txt))},
                       {ChatRole::user, context_message(context)}},
          .max_tokens = 1500,
          .temperature = 0.4F,
          .json = true};
}

AssistantAnswer parse_assistant_answer(std::string_view answer) {
  auto raw = read_answer<RawAnswer>(answer);
  if (raw.actions.empty()) raw.actions.push_back({raw.action, raw.numbers, raw.instruction, raw.place});

  AssistantAnswer parsed{.reply = std::string(text::trim(raw.reply))};
  for (const RawAction& written : raw.actions) {
    if (auto action = checked_action(written)) parsed.actions.push_back(std::move(*action));
  }
  return parsed;
}

}  // namespace plivet::ai
