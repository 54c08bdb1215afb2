#include "ai/raw_action.hpp"

namespace plivet {
namespace {

struct ActionFields {
  std::string verb;
  std::vector<int64_t> numbers;
  std::string instruction;
  std::string place;
};
PLIVET_RECORD(ActionFields, (verb, key("do"), defaulted), (numbers, defaulted), (instruction, defaulted),
              (place, defaulted))

}  // namespace

RawAction json::Codec<RawAction>::read(Node node) {
  auto fields = json::read<ActionFields>(node);
  RawAction action{fields.verb, fields.numbers, fields.instruction, fields.place};
  if (!node.is(Node::Kind::object)) return action;

  bool named = false;
  node.for_each_member([&](std::string_view key, Node value) {
    if (key != "do" && key != "type" && key != "action") return;
    if (std::exchange(named, true)) refuse_duplicate_field("do");
    action.verb = value.string();
  });
  return action;
}

}  // namespace plivet
