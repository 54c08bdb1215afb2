#pragma once

#include <bitset>
#include <concepts>
#include <map>
#include <vector>

#include "base/json_reader.hpp"
#include "base/json_writer.hpp"
#include "base/record.hpp"

// The one codec between C++ values and JSON. Records and enumerations are described with base/record.hpp; a
// type with a form of its own specialises Codec. Free-form values are in base/json_value.hpp.
namespace plivet::json {

// Has `static void write(Writer&, const T&)` and `static T read(Node)`.
template <class T>
struct Codec;

template <class T>
void write(Writer& writer, const T& value) {
  Codec<T>::write(writer, value);
}

template <class T>
std::string write(const T& value) {
  Writer writer;
  json::write(writer, value);
  return writer.take();
}

// Throws ReadError.
template <class T>
T read(Node node) {
  return Codec<T>::read(node);
}

template <class T>
T read(std::string_view text) {
  return json::read<T>(Document(text).root());
}

// Nothing, where `read` would throw.
template <class T>
std::optional<T> try_read(std::string_view text) {
  return best_effort([&] { return json::read<T>(text); });
}

// For codecs: the value of a key that an object must hold exactly once.
inline Node required_member(Node object, std::string_view key) {
  std::optional<Node> found;
  object.for_each_member([&](std::string_view name, Node value) {
    if (name == key && std::exchange(found, value)) refuse_duplicate_field(key);
  });
  if (!found) refuse_missing_field(key);
  return *found;
}

inline std::vector<Node> elements_of(Node array) {
  std::vector<Node> elements;
  array.for_each_element([&](Node element) { elements.push_back(element); });
  return elements;
}

// JSON text passed through as it is.
struct Raw {
  std::string text = "null";
};

template <>
struct Codec<Raw> {
  static void write(Writer& writer, const Raw& value) { writer.raw(value.text); }
  static Raw read(Node node) { return {node.text()}; }
};

template <>
struct Codec<bool> {
  static void write(Writer& writer, bool value) { writer.boolean(value); }
  static bool read(Node node) { return node.boolean(); }
};

template <std::signed_integral T>
struct Codec<T> {
  static void write(Writer& writer, T value) { writer.integer(int64_t{value}); }
  static T read(Node node) { return static_cast<T>(node.signed_integer(sizeof(T) * 8)); }
};

template <std::unsigned_integral T>
struct Codec<T> {
  static void write(Writer& writer, T value) { writer.integer(uint64_t{value}); }
  static T read(Node node) { return static_cast<T>(node.unsigned_integer(sizeof(T) * 8)); }
};

template <std::floating_point T>
struct Codec<T> {
  static void write(Writer& writer, T value) { writer.number(value); }
  static T read(Node node) { return static_cast<T>(node.number(sizeof(T) == 4 ? "f32" : "f64")); }
};

template <>
struct Codec<std::string> {
  static void write(Writer& writer, const std::string& value) { writer.string(value); }
  static std::string read(Node node) { return std::string(node.string()); }
};

// Written only: a view would outlive its document.
template <>
struct Codec<std::string_view> {
  static void write(Writer& writer, std::string_view value) { writer.string(value); }
};

template <NamedEnum E>
struct Codec<E> {
  static void write(Writer& writer, E value) { writer.string(id_of(value)); }
  static E read(Node node) { return static_cast<E>(read_variant_index(node, ids_of<E>)); }
};

template <class T>
struct Codec<std::optional<T>> {
  static void write(Writer& writer, const std::optional<T>& value) {
    value ? json::write(writer, *value) : writer.null();
  }
  static std::optional<T> read(Node node) {
    if (node.is(Node::Kind::null)) return std::nullopt;
    return json::read<T>(node);
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static void write(Writer& writer, const std::vector<T>& values) {
    writer.begin_array();
    for (const T& value : values) json::write(writer, value);
    writer.end_array();
  }
  static std::vector<T> read(Node node) {
    std::vector<T> values;
    node.for_each_element([&](Node element) { values.push_back(json::read<T>(element)); });
    return values;
  }
};

// A two-element array.
template <class A, class B>
struct Codec<std::pair<A, B>> {
  static void write(Writer& writer, const std::pair<A, B>& pair) {
    writer.begin_array();
    json::write(writer, pair.first);
    json::write(writer, pair.second);
    writer.end_array();
  }
  static std::pair<A, B> read(Node node) {
    constexpr std::string_view expected = "a tuple of size 2";
    if (!node.is(Node::Kind::array)) node.refuse_type(expected);
    std::pair<A, B> pair;
    std::size_t length = 0;
    node.for_each_element([&](Node element) {
      if (length == 0) pair.first = json::read<A>(element);
      if (length == 1) pair.second = json::read<B>(element);
      ++length;
    });
    if (length != 2) refuse_length(length, expected);
    return pair;
  }
};

// An object, whose keys are texts or whole numbers.
template <class Key, class T, class Compare>
struct Codec<std::map<Key, T, Compare>> {
  static void write(Writer& writer, const std::map<Key, T, Compare>& map) {
    writer.begin_object();
    for (const auto& [key, value] : map) {
      writer.key(fmt::format("{}", key));
      json::write(writer, value);
    }
    writer.end_object();
  }
  static std::map<Key, T, Compare> read(Node node) {
    std::map<Key, T, Compare> map;
    node.for_each_member([&](std::string_view key, Node value) {
      if constexpr (std::integral<Key>) {
        map.insert_or_assign(json::read<Key>(key), json::read<T>(value));
      } else {
        map.insert_or_assign(Key(key), json::read<T>(value));
      }
    });
    return map;
  }
};

// Writes a record's keys into an object that is already open.
template <Record T>
void write_fields(Writer& writer, const T& record) {
  for_each_field<T>([&]<class Field>(const FieldOptions& options, Field T::*member) {
    const Field& value = record.*member;
    if constexpr (Record<Field>) {
      if (options.flatten) return write_fields(writer, value);
    } else if constexpr (is_optional<Field>) {
      if (options.omit_absent && !value) return;
    } else if constexpr (requires { value.empty(); }) {
      if (options.omit_absent && value.empty()) return;
    }
    writer.key(options.key);
    json::write(writer, value);
  });
}

// An object; on reading also an array of the fields in order. Unknown keys are skipped, repeated ones
// refused.
template <Record T>
struct Codec<T> {
  static void write(Writer& writer, const T& record) {
    writer.begin_object();
    write_fields(writer, record);
    writer.end_object();
  }

  static T read(Node node) {
    if (node.is(Node::Kind::object)) return read_object(node);
    if (node.is(Node::Kind::array)) return read_array(node);
    node.refuse_type(fmt::format("struct {}", record_name(std::type_identity<T>{})));
  }

 private:
  static T read_object(Node node) {
    T record{};
    std::bitset<64> seen;
    node.for_each_member([&](std::string_view key, Node value) {
      std::size_t index = 0;
      for_each_field<T>([&]<class Field>(const FieldOptions& options, Field T::*member) {
        if (options.key == key) {
          if (seen[index]) refuse_duplicate_field(key);
          seen[index] = true;
          record.*member = json::read<Field>(value);
        }
        ++index;
      });
    });
    std::size_t index = 0;
    for_each_field<T>([&]<class Field>(const FieldOptions& options, Field T::*) {
      if (!seen[index++] && !options.defaulted && !is_optional<Field>) refuse_missing_field(options.key);
    });
    return record;
  }

  static T read_array(Node node) {
    std::vector<Node> elements = elements_of(node);
    T record{};
    std::size_t count = 0;
    std::optional<std::size_t> first_missing;
    for_each_field<T>([&]<class Field>(const FieldOptions& options, Field T::*member) {
      if (count < elements.size()) {
        record.*member = json::read<Field>(elements[count]);
      } else if (!options.defaulted && !first_missing) {
        first_missing = count;
      }
      ++count;
    });
    if (first_missing) {
      refuse_length(*first_missing,
                    fmt::format("struct {} with {} element{}", record_name(std::type_identity<T>{}), count,
                                count == 1 ? "" : "s"));
    }
    if (elements.size() > count) refuse_length(elements.size(), "fewer elements in array");
    return record;
  }
};

}  // namespace plivet::json
