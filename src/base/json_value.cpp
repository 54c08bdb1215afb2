#include "base/json_value.hpp"

#include <utility>

#include "base/text.hpp"

namespace plivet::json {
namespace {

std::string dump(const Value& value, int indent) {
  return value.dump(indent, ' ', false, Value::error_handler_t::replace);
}

const Value* child(const Value& parent, std::string_view step) {
  if (parent.is_array()) {
    auto index = text::parse_integer<std::size_t>(step);
    return index && *index < parent.size() ? &parent[*index] : nullptr;
  }
  auto found = parent.find(step);
  return found == parent.end() ? nullptr : &*found;
}

}  // namespace

void Codec<Value>::write(Writer& writer, const Value& value) {
  writer.raw(dump(value, -1));
}

Value Codec<Value>::read(Node node) {
  return Value::parse(node.text());
}

std::optional<Value> try_read_wide(std::string_view text) {
  if (std::optional<Value> value = try_read<Value>(text)) return value;
  struct TooDeep {};
  const auto bounded = [](int depth, Value::parse_event_t, const Value&) {
    if (std::cmp_greater(depth, max_depth)) throw TooDeep{};
    return true;
  };
  try {
    Value value = Value::parse(text, bounded, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

std::string pretty(const Value& value) {
  return dump(value, 2);
}

const Value& at(const Value& value, std::string_view pointer) {
  static const Value null;
  const Value* reached = &value;
  for (std::string_view step : text::tokens(pointer, [](char32_t c) { return c == '/'; })) {
    reached = child(*reached, step);
    if (!reached) return null;
  }
  return *reached;
}

std::optional<std::string> text_at(const Value& value, std::string_view pointer) {
  const Value& found = at(value, pointer);
  return found.is_string() ? std::optional(found.get<std::string>()) : std::nullopt;
}

}  // namespace plivet::json
