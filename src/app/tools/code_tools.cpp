#include "app/tools/code_tools.hpp"

#include "app/codemode/api_document.hpp"
#include "app/codemode/runner.hpp"
#include "app/tools/executor.hpp"
#include "app/tools/tool.hpp"

namespace plivet::tools {
namespace {

codemode::CodeReply call_for_program(const Services& services, std::string_view name,
                                     const json::Raw& arguments) {
  ToolResult result = mcp::call_tool(services, name, arguments);
  return {std::move(result.text), result.is_error, result.started};
}

const codemode::ToolNames& acting_tools() {
  static const auto names = [] {
    codemode::ToolNames found;
    for (const Tool& tool : all_tools()) {
      if (!tool.label.only_looks()) found.emplace(tool.label.name);
    }
    return found;
  }();
  return names;
}

}  // namespace

std::string run_code(const Services& services, const RunCode& arguments) {
  return codemode::run_code(services, arguments.code, {call_for_program, mcp::json_tools(), acting_tools()});
}

std::string code_api(const Services&, const NoArguments&) {
  return codemode::code_api_document(mcp::tool_catalogue(), mcp::json_tools());
}

}  // namespace plivet::tools
