#pragma once

#include "base/json.hpp"

namespace plivet {

// One action of the remote assistant, as the model wrote it: nothing in it is checked yet.
struct RawAction {
  std::string verb;              // the key "do", which models also spell "type" or "action"
  std::vector<int64_t> numbers;  // of mails in the list last shown
  std::string instruction;
  std::string place;
};

template <>
struct json::Codec<RawAction> {
  static RawAction read(Node node);
};

}  // namespace plivet
