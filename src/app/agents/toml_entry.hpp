#pragma once

#include "app/agents/catalogue.hpp"

// Plivet's entry in an agent's TOML: a section or a named block, as `kind` says. The text is edited by lines,
// so that the user's comments and layout stay.
namespace plivet::agents {

// Whether the text leaves a multi-line string or an array open at its end, where whatever followed it would
// belong to that value.
bool ends_inside_value(std::string_view toml);

// Without a final line break.
std::string toml_entry(Kind kind, std::string_view command);

// Without the entry, its sub-tables and any white space at the end.
std::string toml_without_entry(Kind kind, std::string_view toml);

// With a fresh entry at the end. Nothing when the servers are declared inline, which no table may follow.
std::optional<std::string> toml_with_entry(Kind kind, std::string_view toml, std::string_view command);

// Nothing when there is no entry; empty when it names no program.
std::optional<std::string> toml_entry_command(Kind kind, std::string_view toml);

}  // namespace plivet::agents
