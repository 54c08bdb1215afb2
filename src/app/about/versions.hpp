#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace plivet::about {

std::string_view without_leading_v(std::string_view version);

// The first three numbers of any text, for announcing a version; a piece that is no number counts as 0.
std::vector<uint64_t> version_parts(std::string_view version);

// Semantic-version order, for installing one. Fails on a text that is not a semantic version.
bool is_newer(std::string_view candidate, std::string_view current);

}  // namespace plivet::about
