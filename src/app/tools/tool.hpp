#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/services.hpp"
#include "app/tools/arguments.hpp"

namespace plivet::tools {

// What a client may assume of a tool.
enum Hint : unsigned { read_only = 1, destructive = 2, idempotent = 4, open_world = 8 };

struct Label {
  std::string_view name;
  std::string_view title;
  unsigned hints = 0;
  std::string_view description;
  std::string_view short_title;  // for the annotations, when it is not the title

  bool has(Hint hint) const { return (hints & hint) != 0; }
  // Read-only is also said of drafting a reply, which stores the draft.
  bool only_looks() const { return has(read_only) && has(idempotent); }
};

struct Tool {
  Label label;
  Schema schema;
  // Answers the text, or throws the sentence that the agent reads.
  std::function<std::string(const Services&, json::Node arguments)> run;
};

// Runs `check`, whose refusal becomes an Unstarted one.
template <class Check>
decltype(auto) before_starting(Check check) {
  try {
    return check();
  } catch (const Error& refusal) {
    throw Unstarted(refusal.what());
  }
}

// Runs the whole work of a tool in one transaction, so that whatever stops it, a refusal or a failure of the
// store, leaves everything as it was: its failure is an Unstarted one.
template <class Database, class Work>
decltype(auto) in_one_transaction(Database& store, Work work) {
  return before_starting([&] { return store.transaction(work); });
}

// A row of the catalogue. The record that the body takes gives both the schema and the reading of arguments.
template <Record Arguments>
Tool tool(Label label, std::string (*body)(const Services&, const Arguments&)) {
  return {label, schema_of<Arguments>(), [body](const Services& services, json::Node arguments) {
            return body(services, before_starting([&] { return read_arguments<Arguments>(arguments); }));
          }};
}

// In the order in which agents see them.
const std::vector<Tool>& all_tools();
// Fails for a name that no tool has.
const Tool& named_tool(std::string_view name);

}  // namespace plivet::tools
