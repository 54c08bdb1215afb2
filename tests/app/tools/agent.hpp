#pragma once

#include "app/tools/executor.hpp"
#include "base/json_value.hpp"
#include "support/expect.hpp"

namespace plivet::test {

// Calls tools by their names without "plivet_".
struct Agent {
  const Services& services;

  ToolResult attempt(const std::string& tool, const json::Value& arguments) const {
    return mcp::call_tool(services, "plivet_" + tool, {json::write(arguments)});
  }

  // Throws if the tool refuses.
  std::string call(const std::string& tool, const json::Value& arguments = {}) const {
    const ToolResult result = attempt(tool, arguments);
    if (result.is_error) fail("{} refused: {}", tool, result.text);
    return result.text;
  }

  // As a program would get it.
  json::Value data(const std::string& tool, json::Value arguments = {}) const {
    arguments["response_format"] = "json";
    return json::read<json::Value>(call(tool, arguments));
  }

  // One member of each item of a listing.
  json::Value listed(const char* member, const std::string& tool, const json::Value& arguments = {}) const {
    const json::Value listing = data(tool, arguments);
    json::Value values = json::Value::array();
    for (const json::Value& item : listing.at("items")) values.push_back(item.at(member));
    return values;
  }

  std::string refusal(const std::string& tool, const json::Value& arguments = {}) const {
    const ToolResult result = attempt(tool, arguments);
    return result.is_error ? result.text : "(no refusal)";
  }
};

// The members of both objects.
inline json::Value with(json::Value object, const json::Value& more) {
  object.update(more);
  return object;
}

}  // namespace plivet::test
