#include "app/codemode/api_document.hpp"

#include "app/codemode/texts.hpp"
#include "base/json_value.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::codemode {
namespace {

std::string doc_comment(std::string_view description) {
  return fmt::format("/** {} */\n", text::replace_all(description, "*/", "* /"));
}

// The inverse of the prelude's `toolName`.
std::string method_name(std::string_view tool) {
  std::string method;
  for (std::string_view word : text::split(text::strip_prefix(tool, "plivet_").value_or(tool), "_")) {
    if (method.empty() || word.empty()) {
      method += word;
    } else {
      method += text::ascii_upper(word.substr(0, 1)).append(word, 1);
    }
  }
  return method;
}

json::Value required_names(const json::Value& schema) {
  const json::Value& required = json::at(schema, "/required");
  return required.is_array() ? required : json::Value::array();
}

std::string schema_to_ts(const json::Value& schema);

std::string schema_type_to_ts(const json::Value& schema) {
  if (const json::Value& values = json::at(schema, "/enum"); values.is_array()) {
    return text::join(mapped(values, [](const json::Value& value) { return json::write(value); }), " | ");
  }
  const std::string type = json::text_at(schema, "/type").value_or("");
  if (type == "string" || type == "boolean") return type;
  if (type == "number" || type == "integer") return "number";
  if (type == "array") return schema_type_to_ts(json::at(schema, "/items")) + "[]";
  return type == "object" ? schema_to_ts(schema) : "unknown";
}

std::string schema_to_ts(const json::Value& schema) {
  const json::Value& properties = json::at(schema, "/properties");
  if (!properties.is_object() || properties.empty()) return "{}";

  const json::Value required = required_names(schema);
  std::string type = "{\n";
  for (const auto& [name, property] : properties.items()) {
    if (auto description = json::text_at(property, "/description"))
      type += "    " + doc_comment(*description);
    type += fmt::format("    {}{}: {};\n", name, contains(required, name) ? "" : "?",
                        schema_type_to_ts(property));
  }
  return type + "  }";
}

std::string method_declaration(const json::Value& tool, std::string_view name, bool answers_json) {
  const json::Value& schema = json::at(tool, "/inputSchema");
  return fmt::format("  {}  {}(args{}: {}): {};\n",
                     doc_comment(text::collapse_spaces(json::text_at(tool, "/description").value_or(""))),
                     method_name(name), required_names(schema).empty() ? "?" : "", schema_to_ts(schema),
                     answers_json ? "any /* données JSON */" : "string /* texte */");
}

}  // namespace

std::string code_api_document(const json::Raw& catalogue, const ToolNames& json_tools) {
  std::string document = fmt::format("{}\n```ts\ndeclare const plivet: {{\n", texts::guide_md);
  for (const json::Value& tool : json::read<json::Value>(catalogue.text)) {
    const std::optional<std::string> name = json::text_at(tool, "/name");
    if (name && !is_code_tool(*name)) document += method_declaration(tool, *name, json_tools.contains(*name));
  }
  return document +
         "  /** Appelle un outil par son nom MCP complet. */\n"
         "  call(tool: string, args?: object): any;\n"
         "};\n```\n";
}

}  // namespace plivet::codemode
