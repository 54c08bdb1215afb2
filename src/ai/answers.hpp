#pragma once

#include "ai/provider.hpp"
#include "base/json.hpp"
#include "base/text.hpp"

// Asking a model for JSON, and reading what it makes of that.
namespace plivet::ai {

// One question, at temperature 0, whose answer is to be a JSON object.
ChatRequest json_request(std::string instructions, std::string question, std::size_t max_tokens);

// From the first "{" to the last "}", since models wrap their JSON in prose and fences. Throws AiError.
std::string_view extract_json_object(std::string_view answer);

// An answer that does not say what was asked, quoted.
[[noreturn]] void refuse_unreadable_answer(std::string_view answer);

// The answer's JSON object as a record. Throws AiError.
template <class T>
T read_answer(std::string_view answer) {
  try {
    return json::read<T>(extract_json_object(answer));
  } catch (const json::ReadError&) {
    // The reader's English words, such as « missing field », would tell the user less than the answer itself.
    refuse_unreadable_answer(answer);
  }
}

// Runs a reader on the completion's text. If it fails on an answer that was cut short, the cut is to blame.
template <class Reader>
auto read_completion(const Completion& completion, Reader read) {
  try {
    return read(std::string_view(completion.text));
  } catch (const AiError&) {
    if (completion.truncated) throw AiError::truncated(completion.model);
    throw;
  }
}

// Forgives the case, and the white space around the id.
template <NamedEnum E>
std::optional<E> from_loose_id(std::string_view id) {
  return from_id<E>(text::lower(text::trim(id)));
}

// Decimal digits with an optional sign.
std::optional<int64_t> parse_whole_number(std::string_view digits);

// The index of the item that a model names by its number, from 1 to `count`.
std::optional<std::size_t> index_from_number(std::string_view number, std::size_t count);
// The same for the "id" of an entry, which may be a JSON number or a JSON text.
std::optional<std::size_t> index_from_id(const json::Raw& id, std::size_t count);

}  // namespace plivet::ai
