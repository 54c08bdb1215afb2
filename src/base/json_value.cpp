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

// Built from the parsed tree, rather than by parsing its text once more: a large value is then held once
// beside the tree, not three times.
Value Codec<Value>::read(Node node) {
  switch (node.kind()) {
    case Node::Kind::null:
      return nullptr;
    case Node::Kind::boolean:
      return node.boolean();
    case Node::Kind::integer:
      // As the text reader takes it: a whole number without a sign is unsigned.
      if (node.text().starts_with('-')) return node.signed_integer(64);
      return node.unsigned_integer(64);
    case Node::Kind::fraction:
      return node.number();
    case Node::Kind::string:
      return std::string(node.string());
    case Node::Kind::array: {
      Value list = Value::array();
      node.for_each_element([&](Node element) { list.push_back(read(element)); });
      return list;
    }
    case Node::Kind::object:
      break;
  }
  // The last of two members with one name wins, as in the text reader.
  Value object = Value::object();
  node.for_each_member([&](std::string_view name, Node member) { object[std::string(name)] = read(member); });
  return object;
}

std::optional<Value> try_read_wide(const std::string& text) {
  if (auto value = best_effort([&] { return json::read<Value>(Document(text).root()); })) return value;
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
