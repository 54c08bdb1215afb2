#pragma once

#include <set>
#include <string>
#include <string_view>

#include "app/services/services.hpp"
#include "base/json.hpp"

// The one way in to the tools, for outside agents, their programs and the chat. A call carries no mark of its
// caller, so all of them meet the same safeguards.
namespace plivet {

struct ToolResult {
  std::string text;
  bool is_error = false;  // the tool failed or refused, and the text says why
  bool started = true;    // false for a call refused before the tool acted, which has then done nothing
};

namespace mcp {

// Never fails: an unknown name, a bad argument and a refusal all come back as an error result. `arguments`
// is a JSON object; null stands for an empty one.
ToolResult call_tool(const Services& services, std::string_view name, const json::Raw& arguments);
// The same from the `params` of a tools/call request, {"name":…,"arguments":…}, whatever its shape.
ToolResult call_tool(const Services& services, const json::Raw& params);

// An array of {annotations, description, inputSchema, name, title}: compact, with its keys in order.
const json::Raw& tool_catalogue();
// The names of the tools that take a `response_format`.
const std::set<std::string, std::less<>>& json_tools();

// How an agent is to go through the settings with the user, and how they stand. Never fails.
std::string setup_guide(const Services& services);

}  // namespace mcp
}  // namespace plivet

// {"content":[{"text":…,"type":"text"}],"isError":…}
template <>
struct plivet::json::Codec<plivet::ToolResult> {
  static void write(Writer& writer, const ToolResult& result);
};
