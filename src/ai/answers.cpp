#include "ai/answers.hpp"

namespace plivet::ai {

ChatRequest json_request(std::string instructions, std::string question, std::size_t max_tokens) {
  return {.messages = {{ChatRole::system, std::move(instructions)}, {ChatRole::user, std::move(question)}},
          .max_tokens = static_cast<uint32_t>(max_tokens),
          .json = true};
}

std::string_view extract_json_object(std::string_view answer) {
  std::size_t open = answer.find('{');
  std::size_t close = answer.rfind('}');
  if (close == std::string_view::npos || open > close) refuse_unreadable_answer(answer);
  return answer.substr(open, close - open + 1);
}

void refuse_unreadable_answer(std::string_view answer) {
  constexpr std::size_t quoted_chars = 200;
  throw AiError::unexpected(text::first_chars(answer, quoted_chars));
}

std::optional<int64_t> parse_whole_number(std::string_view digits) {
  if (digits.starts_with('+') && !digits.starts_with("+-")) digits.remove_prefix(1);
  return text::parse_integer<int64_t>(digits);
}

std::optional<std::size_t> index_from_number(std::string_view number, std::size_t count) {
  std::optional<int64_t> position = parse_whole_number(number);
  if (!position || *position < 1 || std::cmp_greater(*position, count)) return std::nullopt;
  return static_cast<std::size_t>(*position - 1);
}

std::optional<std::size_t> index_from_id(const json::Raw& id, std::size_t count) {
  std::string number = id.text.starts_with('"') ? json::read<std::string>(id.text) : id.text;
  return index_from_number(text::trim(number), count);
}

}  // namespace plivet::ai
