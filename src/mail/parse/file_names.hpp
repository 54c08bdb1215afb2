#pragma once

#include <string>
#include <string_view>

namespace plivet::parse {

inline constexpr std::string_view default_file_name = "piece-jointe";

// A control character, one that some file system refuses in a name, or one that turns text around.
bool is_forbidden_in_file_name(char32_t character);

// The last component of a name that a sender chose, without what a file system refuses. May be empty.
std::string clean_file_name(std::string_view name);

// The default name, with the type's extension if it has a known one.
std::string file_name_for_type(std::string_view mime_type);

// "application/octet-stream" unless the extension is a known one.
std::string_view type_for_file_name(std::string_view name);

}  // namespace plivet::parse
