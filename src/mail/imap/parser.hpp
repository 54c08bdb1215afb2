#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/handle.hpp"

struct mailimap;
struct mailimap_msg_att;

namespace plivet::imap {

void release_answer(mailimap* answer);

// The data that a command brought, as libetpan holds it. answers.hpp reads it.
using Answer = Handle<mailimap, release_answer>;
// Given each FETCH response as soon as it is parsed; the Answer keeps none.
using OnFetch = std::function<void(const mailimap_msg_att&)>;

// Parses untagged responses for as long as `next_response` gives one. Null when one cannot be read.
Answer parse_answer(const std::function<std::optional<std::string>()>& next_response,
                    const OnFetch& on_fetch);

}  // namespace plivet::imap
