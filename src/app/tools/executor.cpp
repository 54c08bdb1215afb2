#include "app/tools/executor.hpp"

#include "app/tools/tool.hpp"
#include "base/json_value.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::mcp {
namespace {

using tools::Tool;

struct Annotations {
  bool destructive = false;
  bool idempotent = false;
  bool open_world = false;
  bool read_only = false;
  std::string_view title;
};
PLIVET_RECORD(Annotations, (destructive, key("destructiveHint")), (idempotent, key("idempotentHint")),
              (open_world, key("openWorldHint")), (read_only, key("readOnlyHint")), title)

struct CatalogueEntry {
  Annotations annotations;
  std::string_view description;
  json::Raw schema;
  std::string_view name;
  std::string_view title;
};
PLIVET_RECORD(CatalogueEntry, annotations, description, (schema, key("inputSchema")), name, title)

Annotations tool_annotations(const tools::Label& label) {
  return {label.has(tools::destructive), label.has(tools::idempotent), label.has(tools::open_world),
          label.has(tools::read_only), label.short_title.empty() ? label.title : label.short_title};
}

CatalogueEntry catalogue_entry(const Tool& tool) {
  const tools::Label& label = tool.label;
  return {tool_annotations(label), label.description, tool.schema.written(), label.name, label.title};
}

// A misspelt `send_at` must not send the mail at once, nor a misspelt `forward.folder` forward a mail of the
// inbox. Callers add these two to any call out of habit.
void refuse_unknown_members(json::Node object, const json::Value& schema, const std::string& prefix) {
  constexpr std::string_view harmless[] = {"response_format", "user_approved"};
  const json::Value& known = json::at(schema, "/properties");
  object.for_each_member([&](std::string_view name, json::Node value) {
    if (value.is(json::Node::Kind::null)) return;
    const auto property = known.find(name);
    if (property == known.end()) {
      if (prefix.empty() && contains(harmless, name)) return;
      std::vector<std::string> names;
      for (const auto& member : known.items()) names.push_back(prefix + member.key());
      fail("Argument « {}{} » inconnu. Cet outil prend : {}.", prefix, name, text::join(names, ", "));
    }
    const std::string path = prefix + std::string(name);
    if (value.is(json::Node::Kind::object) && property->contains("properties"))
      refuse_unknown_members(value, *property, path + ".");
    const json::Value& items = json::at(*property, "/items");
    if (value.is(json::Node::Kind::array) && items.contains("properties")) {
      std::size_t index = 0;
      value.for_each_element([&](json::Node element) {
        if (element.is(json::Node::Kind::object))
          refuse_unknown_members(element, items, fmt::format("{}[{}].", path, index));
        ++index;
      });
    }
  });
}

void refuse_unknown_arguments(const Tool& tool, json::Node arguments) {
  refuse_unknown_members(arguments, json::read<json::Value>(tool.schema.written().text), "");
}

std::string run(const Services& services, std::string_view name, json::Node arguments) {
  const Tool& tool = tools::before_starting([&]() -> const Tool& { return tools::named_tool(name); });
  if (arguments.is(json::Node::Kind::null)) return tool.run(services, json::Document("{}").root());
  tools::before_starting([&] {
    if (!arguments.is(json::Node::Kind::object)) tools::refuse_argument("arguments", tool.schema);
    if (!tool.label.only_looks()) refuse_unknown_arguments(tool, arguments);
  });
  return tool.run(services, arguments);
}

// JSON that the reader refuses: a number beyond a double, such as 1e400, or a text that holds half of a
// character, such as a string cut inside an emoji. No argument takes either, so the argument that holds one
// is refused by name, and one elsewhere in the request does not keep the tool from running.
void refuse_unreadable(std::string_view argument, const json::Value& value) {
  if (json::try_read<json::Value>(json::write(value))) return;
  tools::refuse_argument(argument, json::holds_half_character(value)
                                       ? "un surrogate isolé, la moitié d'un caractère, dans un texte"
                                       : "nombre hors limites");
}

void refuse_unreadable_arguments(const json::Value& arguments) {
  if (!arguments.is_object()) return refuse_unreadable("arguments", arguments);
  for (const auto& [argument, value] : arguments.items()) refuse_unreadable(argument, value);
}

std::string without_unreadable_json(const json::Raw& params) {
  const json::Value request = json::try_read_exact(params.text).value_or(nullptr);
  const json::Value& arguments = json::at(request, "/arguments");
  refuse_unreadable_arguments(arguments);
  const json::Value& name = json::at(request, "/name");
  return json::write(json::Value{{"name", name.is_string() ? name : ""}, {"arguments", arguments}});
}

json::Document read_request(const json::Raw& params) {
  try {
    return json::Document(params.text);
  } catch (const json::ReadError&) {
    return json::Document(std::string_view(without_unreadable_json(params)));
  }
}

json::Document read_arguments(const json::Raw& arguments) {
  try {
    return json::Document(arguments.text);
  } catch (const json::ReadError&) {
    if (const std::optional<json::Value> exact = json::try_read_exact(arguments.text)) {
      refuse_unreadable_arguments(*exact);
    }
    throw;
  }
}

template <class Call>
ToolResult result_of(Call call) {
  try {
    return {call()};
  } catch (const tools::Unstarted& refusal) {
    return {text::to_valid_utf8(refusal.what()), true, false};
  } catch (const std::exception& error) {
    return {text::to_valid_utf8(error.what()), true};
  }
}

}  // namespace

ToolResult call_tool(const Services& services, std::string_view name, const json::Raw& arguments) {
  return result_of([&] {
    const json::Document read = tools::before_starting([&] { return read_arguments(arguments); });
    return run(services, name, read.root());
  });
}

ToolResult call_tool(const Services& services, const json::Raw& params) {
  return result_of([&] {
    const json::Document request = read_request(params), nothing("null");
    const std::optional<json::Node> name = request.root().find("name");
    return run(services, name && name->is(json::Node::Kind::string) ? name->string() : "",
               request.root().find("arguments").value_or(nothing.root()));
  });
}

const json::Raw& tool_catalogue() {
  static const json::Raw catalogue{json::write(mapped(tools::all_tools(), catalogue_entry))};
  return catalogue;
}

const std::set<std::string, std::less<>>& json_tools() {
  static const auto names = [] {
    std::set<std::string, std::less<>> found;
    for (const Tool& tool : tools::all_tools()) {
      if (tool.schema.properties->contains("response_format")) found.emplace(tool.label.name);
    }
    return found;
  }();
  return names;
}

}  // namespace plivet::mcp

void plivet::json::Codec<plivet::ToolResult>::write(Writer& writer, const ToolResult& result) {
  writer.raw(fmt::format(R"({{"content":[{{"text":{},"type":"text"}}],"isError":{}}})",
                         json::write(result.text), result.is_error));
}
