#include "core/preset.hpp"

namespace plivet::json {
namespace {

Condition condition_of(ConditionType type, Node value) {
  return {type, std::string(type == ConditionType::category ? id_of(read<Category>(value)) : value.string())};
}

}  // namespace

void Codec<Condition>::write(Writer& writer, const Condition& condition) {
  writer.begin_object();
  writer.key("type");
  json::write(writer, condition.type);
  writer.key("value");
  writer.string(condition.value);
  writer.end_object();
}

Condition Codec<Condition>::read(Node node) {
  constexpr std::string_view expected = "adjacently tagged enum Condition";
  if (node.is(Node::Kind::object)) {
    auto type = json::read<ConditionType>(required_member(node, "type"));
    return condition_of(type, required_member(node, "value"));
  }
  if (!node.is(Node::Kind::array)) node.refuse_type(expected);
  std::vector<Node> elements = elements_of(node);
  if (elements.size() != 2) refuse_length(elements.size(), expected);
  return condition_of(json::read<ConditionType>(elements[0]), elements[1]);
}

}  // namespace plivet::json
