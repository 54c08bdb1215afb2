#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"

// A tool's arguments are one record, from which come both its JSON schema and its reader. A field may be a
// text, a flag, a whole number, an enumeration, a record, an optional, a list or a map of texts, or a type
// that has its own `schema()` and `read(Node)`.
namespace plivet::tools {

struct Schema {
  std::string_view type;
  std::string_view description;
  std::vector<std::string_view> choices;
  std::optional<json::Raw> initial;
  std::optional<int> minimum;
  // Said when a number is refused, and not written: agents read the schema of a whole number without it.
  std::optional<uint64_t> largest;
  std::optional<json::Raw> items;
  std::optional<json::Raw> values;  // of a map
  std::optional<std::map<std::string_view, json::Raw>> properties;
  std::vector<std::string_view> required;

  json::Raw written() const;
};

// A refusal of the call before the tool has acted, so that nothing has been done.
class Unstarted : public Error {
 public:
  using Error::Error;
};

// Both name the argument in a sentence for the agent. A tool checks its arguments before it acts, or in the
// transaction of what it does, so such a refusal leaves everything as it was.
[[noreturn]] void refuse_missing(std::string_view argument);
[[noreturn]] void refuse_argument(std::string_view argument, std::string_view reason);
[[noreturn]] void refuse_argument(std::string_view argument, const Schema& expected);

namespace detail {

template <class T>
concept OwnForm = requires {
  T::schema();
};

template <class T>
inline constexpr bool is_list = false;
template <class T>
inline constexpr bool is_list<std::vector<T>> = true;

}  // namespace detail

// JSON Schema counts a number without a fraction, 1.0 or 1e2, as an integer, and some agents write their
// numbers so.
template <std::unsigned_integral T>
T read_whole_number(json::Node node) {
  if (node.is(json::Node::Kind::fraction)) {
    const double number = node.number();
    const double past_largest = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (number >= 0 && number < past_largest && std::trunc(number) == number) return static_cast<T>(number);
  }
  return json::read<T>(node);
}

template <class T>
Schema schema_of();

template <Record T>
void add_properties(Schema& object) {
  for_each_field<T>([&]<class Field>(const FieldOptions& options, Field T::*member) {
    if constexpr (Record<Field>) {
      if (options.flatten) return add_properties<Field>(object);
    }
    Schema property = schema_of<Field>();
    property.description = options.doc;
    if constexpr (NamedEnum<Field> || std::integral<Field>) {
      if (options.defaulted) property.initial = json::Raw{json::write(T{}.*member)};
    }
    object.properties->emplace(options.key, property.written());
    if (!options.defaulted && !is_optional<Field>) object.required.push_back(options.key);
  });
}

template <class T>
Schema schema_of() {
  if constexpr (detail::OwnForm<T>) {
    return T::schema();
  } else if constexpr (is_optional<T>) {
    return schema_of<typename T::value_type>();
  } else if constexpr (detail::is_list<T>) {
    return {.type = "array", .items = schema_of<typename T::value_type>().written()};
  } else if constexpr (Record<T>) {
    Schema object{.type = "object"};
    object.properties.emplace();
    add_properties<T>(object);
    return object;
  } else if constexpr (NamedEnum<T>) {
    return {.type = "string", .choices = {ids_of<T>.begin(), ids_of<T>.end()}};
  } else if constexpr (std::same_as<T, bool>) {
    return {.type = "boolean"};
  } else if constexpr (std::unsigned_integral<T>) {
    return {.type = "integer", .minimum = 0, .largest = std::numeric_limits<T>::max()};
  } else if constexpr (std::same_as<T, std::string>) {
    return {.type = "string"};
  } else {
    return {.type = "object", .values = schema_of<typename T::mapped_type>().written()};
  }
}

// `prefix` leads to a record that lies inside an argument: "forward.".
template <Record T>
T read_arguments(json::Node object, const std::string& prefix = "");

template <class T>
T read_argument(json::Node node, const std::string& name) {
  if constexpr (is_optional<T>) {
    return read_argument<typename T::value_type>(node, name);
  } else {
    try {
      if constexpr (detail::OwnForm<T>) {
        return T::read(node);
      } else if constexpr (detail::is_list<T>) {
        T list;
        node.for_each_element([&](json::Node element) {
          list.push_back(
              read_argument<typename T::value_type>(element, fmt::format("{}[{}]", name, list.size())));
        });
        return list;
      } else if constexpr (Record<T>) {
        if (!node.is(json::Node::Kind::object)) node.refuse_type("an object");
        return read_arguments<T>(node, name + ".");
      } else if constexpr (std::unsigned_integral<T> && !std::same_as<T, bool>) {
        return read_whole_number<T>(node);
      } else {
        return json::read<T>(node);
      }
    } catch (const json::ReadError&) {
      refuse_argument(name, schema_of<T>());
    }
  }
}

// A null is an absence.
template <Record T>
T read_arguments(json::Node object, const std::string& prefix) {
  T record{};
  for_each_field<T>([&]<class Field>(const FieldOptions& options, Field T::*member) {
    if constexpr (Record<Field>) {
      if (options.flatten) return void(record.*member = read_arguments<Field>(object, prefix));
    }
    const std::string name = prefix + std::string(options.key);
    if (auto node = object.find(options.key); node && !node->is(json::Node::Kind::null)) {
      record.*member = read_argument<Field>(*node, name);
    } else if (!options.defaulted && !is_optional<Field> && !requires { Field::checked_by_tool; }) {
      refuse_missing(name);
    }
  });
  return record;
}

}  // namespace plivet::tools
