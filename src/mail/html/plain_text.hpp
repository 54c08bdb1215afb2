#pragma once

#include <string>
#include <string_view>

namespace plivet::html {

// Replaces character references with their characters; unknown ones stay as written.
std::string decode_entities(std::string_view text);

// Whether the element starts and ends a line.
bool is_block(std::string_view element_name);

// What the HTML says, with a line for each block. Takes linear time whatever the markup.
std::string to_plain_text(std::string_view html);

// Trims the text and each line, and leaves at most one empty line between two others.
std::string tidy_lines(std::string_view text);

}  // namespace plivet::html
