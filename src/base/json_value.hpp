#pragma once

#include <nlohmann/json.hpp>

#include "base/json.hpp"

// Free-form JSON, for what has no fixed shape: a model's answer, a tool's arguments, someone else's file.
// This header is slow to compile; other headers use json::Raw or <nlohmann/json_fwd.hpp>.
namespace plivet::json {

// Its objects sort their keys. Parse with `json::read<json::Value>` and print with `json::write`, which
// bound the depth and cope with invalid UTF-8.
using Value = nlohmann::json;

template <>
struct Codec<Value> {
  static void write(Writer& writer, const Value& value);
  static Value read(Node node);
};

// As `json::try_read<Value>`, but a text with `reading_room` to spare is read where it lies, and one that the
// fast reader refuses is tried again with the library's own.
std::optional<Value> try_read_wide(const std::string& text);

// As `json::try_read<Value>`, but every number keeps the text it was written with, beyond 64 bits or a double
// or not, for a value that goes back as it came: someone else's file, or an id that a peer matches by its
// text. Such a number is no number to the Value, only bytes that `write` and `pretty` give back unchanged. So
// is a text that holds half of a character, a lone surrogate, which JSON allows and UTF-8 cannot hold; a
// member's name that holds one is not read.
std::optional<Value> try_read_exact(std::string_view text);
// Whether a value of `try_read_exact` holds a text that it kept for its half of a character.
bool holds_half_character(const Value& value);
// Whether an object of a text that `try_read_exact` reads names one member twice, of which the Value keeps
// only the last.
bool names_a_member_twice(std::string_view text);

// Indented by two spaces.
std::string pretty(const Value& value);

// The value at a JSON pointer ("/choices/0/message"), or null where the path leads nowhere.
const Value& at(const Value& value, std::string_view pointer);
// The text at a JSON pointer, if there is one.
std::optional<std::string> text_at(const Value& value, std::string_view pointer);

}  // namespace plivet::json
