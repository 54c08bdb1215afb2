#pragma once

#include "app/codemode/runner.hpp"

namespace plivet::codemode {

// What an agent reads before it writes a program: a guide, then the catalogue's tools as the methods of a
// TypeScript declaration.
std::string code_api_document(const json::Raw& catalogue, const ToolNames& json_tools);

}  // namespace plivet::codemode
