#pragma once

#include <iosfwd>

#include "app/services/services.hpp"

// The Model Context Protocol, server side: JSON-RPC messages, one on each line. Nothing is remembered from
// one request to the next.
namespace plivet::mcp {

// The answer's line, without its ending. A message that has no id gets none, and runs nothing.
std::optional<std::string> handle_request(const Services& services, std::string_view line);

// Answers requests one after the other, until the input ends or is not UTF-8, or the output fails.
void serve(const Services& services, std::istream& input, std::ostream& output);

}  // namespace plivet::mcp
