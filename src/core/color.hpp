#pragma once

#include "base/text.hpp"

namespace plivet {

// "#rrggbb", in either case.
inline bool is_hex_color(std::string_view color) {
  return color.size() == 7 && color[0] == '#' && text::parse_integer<unsigned>(color.substr(1), 16);
}

}  // namespace plivet
