#pragma once

#include <iosfwd>

#include "app/services/services.hpp"

// The Model Context Protocol, server side: JSON-RPC messages, one on each line. Nothing is remembered from
// one request to the next.
namespace plivet::mcp {

// Answers requests one after the other, each on a line, until the input ends or is not UTF-8, or the output
// fails. A message that has no id gets no answer, and runs nothing.
void serve(const Services& services, std::istream& input, std::ostream& output);

}  // namespace plivet::mcp
