#pragma once

#include "app/agents/catalogue.hpp"

// Plivet's entry in an agent's own file, JSON or TOML. The file is read whole, copied to NAME.bak, then
// replaced at one stroke. One that Plivet cannot understand is never rewritten, and the numbers of one that
// it rewrites keep the text they were written with.
namespace plivet::agents {

void write_entry(const Agent& agent, std::string_view command);
void remove_entry(const Agent& agent);

// The program that the entry names, empty if it names none. Nothing when no entry can be read.
std::optional<std::string> configured_command(const Agent& agent);

// The entry of a JSON file as it stands, written as JSON. Nothing when no entry can be read.
std::optional<std::string> configured_json_entry(const Agent& agent);

// For the user to paste: the entry alone, and a whole file that most agents accept.
std::string connect_snippet(const Agent& agent, std::string_view command);
std::string manual_config(std::string_view command);

}  // namespace plivet::agents
