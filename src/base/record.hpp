#pragma once

#include <boost/preprocessor/punctuation/remove_parens.hpp>
#include <boost/preprocessor/seq/for_each.hpp>
#include <boost/preprocessor/variadic/to_seq.hpp>

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

// Describes a struct or an enumeration once, for the generic JSON codec (base/json.hpp):
//
//   PLIVET_ENUM(Security, tls, start_tls)
//
//   struct Server {
//     std::string host;
//     uint16_t port = 993;
//     std::optional<std::string> note;
//   };
//   PLIVET_RECORD(Server, host, (port, defaulted), (note, omit_absent))
//
// Keys are written in the order given. On reading, a key is required unless its field is optional or
// `defaulted`. Both macros go in the namespace of the type.
namespace plivet {

struct FieldOptions {
  bool defaulted = false;    // a missing key leaves the member's initial value
  bool omit_absent = false;  // an absent optional or an empty list is left out instead of written
  bool flatten = false;      // a record whose keys are written among its parent's (writing only)
  std::string_view key;      // when it is not the member's name
  std::string_view doc;      // what a schema says of the field
};

namespace field_option {

inline constexpr FieldOptions defaulted{.defaulted = true};
inline constexpr FieldOptions omit_absent{.defaulted = true, .omit_absent = true};
inline constexpr FieldOptions flatten{.flatten = true};
constexpr FieldOptions key(std::string_view name) {
  return {.key = name};
}
constexpr FieldOptions doc(std::string_view sentence) {
  return {.doc = sentence};
}

consteval FieldOptions merge(std::string_view member, std::initializer_list<FieldOptions> options) {
  FieldOptions all{.key = member};
  for (const FieldOptions& one : options) {
    all.defaulted |= one.defaulted;
    all.omit_absent |= one.omit_absent;
    all.flatten |= one.flatten;
    if (!one.key.empty()) all.key = one.key;
    if (!one.doc.empty()) all.doc = one.doc;
  }
  return all;
}

}  // namespace field_option

template <class T>
concept Record = requires {
  record_name(std::type_identity<T>{});
};

template <class T>
concept NamedEnum = requires {
  enum_ids(std::type_identity<T>{});
};

// Calls `visit(const FieldOptions&, pointer to member)` for each field, in order.
template <Record T, class Visit>
void for_each_field(Visit&& visit) {
  record_fields(std::type_identity<T>{}, visit);
}

template <NamedEnum E>
inline constexpr auto ids_of = enum_ids(std::type_identity<E>{});

template <NamedEnum E>
constexpr std::string_view id_of(E value) {
  return ids_of<E>[static_cast<std::size_t>(value)];
}

// Exact and case-sensitive.
template <NamedEnum E>
constexpr std::optional<E> from_id(std::string_view id) {
  for (std::size_t index = 0; index < ids_of<E>.size(); ++index) {
    if (ids_of<E>[index] == id) return static_cast<E>(index);
  }
  return std::nullopt;
}

template <NamedEnum E>
constexpr auto all_values() {
  std::array<E, ids_of<E>.size()> values{};
  for (std::size_t index = 0; index < values.size(); ++index) values[index] = static_cast<E>(index);
  return values;
}

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

}  // namespace plivet

#define PLIVET_ENUM(Name, ...)                                                              \
  enum class Name { __VA_ARGS__ };                                                          \
  [[maybe_unused]] constexpr auto enum_ids(std::type_identity<Name>) {                      \
    return std::to_array<std::string_view>({PLIVET_FOR_EACH(PLIVET_ENUM_ID, __VA_ARGS__)}); \
  }

#define PLIVET_RECORD(Name, ...)                                                      \
  [[maybe_unused]] constexpr std::string_view record_name(std::type_identity<Name>) { \
    return #Name;                                                                     \
  }                                                                                   \
  template <class Visit>                                                              \
  void record_fields(std::type_identity<Name>, [[maybe_unused]] Visit& visit) {       \
    using Self [[maybe_unused]] = Name;                                               \
    using namespace ::plivet::field_option;                                           \
    PLIVET_FOR_EACH(PLIVET_FIELD, __VA_ARGS__)                                        \
  }

#define PLIVET_ENUM_ID(id) #id,
#define PLIVET_FIELD(field) PLIVET_FIELD_WITH(BOOST_PP_REMOVE_PARENS(field))
#define PLIVET_FIELD_WITH(...) PLIVET_VISIT_FIELD(__VA_ARGS__)
#define PLIVET_VISIT_FIELD(member, ...) \
  visit(::plivet::field_option::merge(#member, {__VA_ARGS__}), &Self::member);
#define PLIVET_APPLY(unused, macro, item) macro(item)
#define PLIVET_FOR_EACH(macro, ...) \
  __VA_OPT__(BOOST_PP_SEQ_FOR_EACH(PLIVET_APPLY, macro, BOOST_PP_VARIADIC_TO_SEQ(__VA_ARGS__)))
