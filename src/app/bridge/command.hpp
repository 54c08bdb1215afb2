#pragma once

#include <map>
#include <tuple>

#include "app/services/services.hpp"

namespace plivet::bridge {

// Sync commands keep their order on one worker and never touch the network; each Async one has a thread.
enum Kind { Sync, Async };

// Keys whose value is JSON that no reader takes, with the reason.
using Refused = std::map<std::string, std::string, std::less<>>;

// The arguments object of one request.
class Arguments {
 public:
  Arguments(std::string_view command, json::Node object, const Refused& refused)
      : command_(command), object_(object), refused_(refused) {}

  template <class T>
  T read(std::string_view key) const {
    if (auto bad = refused_.find(key); bad != refused_.end())
      fail("invalid args `{}` for command `{}`: {}", key, command_, bad->second);
    std::optional<json::Node> node = object_.find(key);
    if (!node) {
      if constexpr (is_optional<T>) return std::nullopt;
      fail("command {} missing required key {}", command_, key);
    }
    try {
      return json::read<T>(*node);
    } catch (const json::ReadError& error) {
      fail("invalid args `{}` for command `{}`: {}", key, command_, error.what());
    }
  }

 private:
  std::string_view command_;
  json::Node object_;
  const Refused& refused_;
};

struct Command {
  std::string_view name;
  Kind kind;
  std::vector<std::string_view> keys;
  // Answers JSON, or throws the user's sentence.
  std::function<std::string(const Services&, const Arguments&)> run;
};

using Commands = std::vector<Command>;

namespace detail {

template <class Parameter>
inline constexpr bool is_service =
    std::is_same_v<Parameter, const Services&> || std::is_same_v<Parameter, Store&>;

// What holds a parameter's value during the call.
template <class Parameter>
using Held = std::conditional_t<
    is_service<Parameter>, Parameter,
    std::conditional_t<std::is_same_v<Parameter, std::string_view>, std::string, std::decay_t<Parameter>>>;

template <class Parameter>
Held<Parameter> supply(const Services& services, const Arguments& arguments,
                       const std::string_view*& next_key) {
  if constexpr (std::is_same_v<Parameter, Store&>) {
    return services.store;
  } else if constexpr (is_service<Parameter>) {
    return services;
  } else {
    return arguments.read<Held<Parameter>>(*next_key++);
  }
}

}  // namespace detail

// A row of the command table. The body is an ordinary function: a `const Services&` or `Store&` parameter is
// supplied, and each other one is read, in order, from the argument that the next key names.
template <class Result, class... Parameters, class... Keys>
Command command(std::string_view name, Kind kind, Result (*body)(Parameters...), Keys... keys) {
  static_assert((0 + ... + !detail::is_service<Parameters>) == sizeof...(Keys), "one key for each argument");
  std::vector<std::string_view> names{keys...};
  auto run = [body, names]([[maybe_unused]] const Services& services,
                           [[maybe_unused]] const Arguments& arguments) -> std::string {
    [[maybe_unused]] const std::string_view* next_key = names.data();
    // Braces evaluate from left to right, so the first wrong argument is the one reported.
    std::tuple<detail::Held<Parameters>...> values{
        detail::supply<Parameters>(services, arguments, next_key)...};
    if constexpr (std::is_void_v<Result>) {
      std::apply(body, std::move(values));
      return "null";
    } else if constexpr (std::is_same_v<Result, json::Raw>) {
      return std::apply(body, std::move(values)).text;
    } else {
      return json::write(std::apply(body, std::move(values)));
    }
  };
  return {name, kind, std::move(names), std::move(run)};
}

}  // namespace plivet::bridge
