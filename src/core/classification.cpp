#include "core/classification.hpp"

namespace plivet::json {
namespace {

// How an action that carries a target names it.
struct TargetField {
  std::string_view key;
  std::string_view variant;
};

std::optional<TargetField> target_field(ActionType type) {
  if (type == ActionType::move_to) return TargetField{"folder", "MoveTo"};
  if (type == ActionType::draft_reply) return TargetField{"template_id", "DraftReply"};
  return std::nullopt;
}

SuggestedAction read_object(Node node) {
  SuggestedAction action{read<ActionType>(required_member(node, "type"))};
  if (auto field = target_field(action.type)) action.target = required_member(node, field->key).string();
  return action;
}

SuggestedAction read_array(Node node) {
  std::vector<Node> elements = elements_of(node);
  if (elements.empty()) refuse_missing_field("type");
  SuggestedAction action{read<ActionType>(elements[0])};
  if (auto field = target_field(action.type)) {
    if (elements.size() < 2) {
      refuse_length(0, fmt::format("struct variant SuggestedAction::{} with 1 element", field->variant));
    }
    action.target = elements[1].string();
  }
  return action;
}

}  // namespace

void Codec<SuggestedAction>::write(Writer& writer, const SuggestedAction& action) {
  writer.begin_object();
  writer.key("type");
  json::write(writer, action.type);
  if (auto field = target_field(action.type)) {
    writer.key(field->key);
    writer.string(action.target);
  }
  writer.end_object();
}

SuggestedAction Codec<SuggestedAction>::read(Node node) {
  if (node.is(Node::Kind::object)) return read_object(node);
  if (node.is(Node::Kind::array)) return read_array(node);
  node.refuse_type("internally tagged enum SuggestedAction");
}

}  // namespace plivet::json
