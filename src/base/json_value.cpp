#include "base/json_value.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/text.hpp"

namespace plivet::json {
namespace {

// A number read by `try_read_exact` is held as the bytes of its text in a binary value, which no JSON text
// makes otherwise.
Value kept_number(std::string_view text) {
  return Value::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string_view text_of_kept(const Value& number) {
  const Value::binary_t& bytes = number.get_binary();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool holds_kept_number(const Value& value) {
  if (value.is_binary()) return true;
  if (!value.is_structured()) return false;
  for (const Value& element : value) {
    if (holds_kept_number(element)) return true;
  }
  return false;
}

std::string library_dump(const Value& value, int indent) {
  return value.dump(indent, ' ', false, Value::error_handler_t::replace);
}

// As the library writes, but with each kept number as it was read.
void dump_keeping_numbers(std::string& out, const Value& value, int indent, int depth) {
  const auto new_line = [&](int level) {
    if (indent >= 0) out.append(1, '\n').append(static_cast<std::size_t>(level * indent), ' ');
  };
  if (value.is_binary()) {
    out += text_of_kept(value);
  } else if (value.is_structured() && !value.empty()) {
    out += value.is_object() ? '{' : '[';
    for (auto element = value.begin(); element != value.end(); ++element) {
      if (element != value.begin()) out += ',';
      new_line(depth + 1);
      if (value.is_object()) out += library_dump(element.key(), -1) + (indent >= 0 ? ": " : ":");
      dump_keeping_numbers(out, *element, indent, depth + 1);
    }
    new_line(depth);
    out += value.is_object() ? '}' : ']';
  } else {
    out += library_dump(value, -1);
  }
}

std::string dump(const Value& value, int indent) {
  if (!holds_kept_number(value)) return library_dump(value, indent);
  std::string out;
  dump_keeping_numbers(out, value, indent, 0);
  return out;
}

// The numbers of a JSON text as they are written, in their order.
std::vector<std::string_view> number_texts(std::string_view text) {
  std::vector<std::string_view> numbers;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) i += text[i] == '\\';
      ++i;
    } else if (text[i] == '-' || text::is_ascii_digit(text[i])) {
      const std::size_t end = std::min(text.find_first_not_of("0123456789+-.eE", i), text.size());
      numbers.push_back(text.substr(i, end - i));
      i = end;
    } else {
      ++i;
    }
  }
  return numbers;
}

// JSON's own form of a number, where `number_texts` takes any run of the characters that one is made of.
bool is_json_number(std::string_view text) {
  std::size_t at = 0;
  const auto take = [&](std::string_view characters) {
    const bool taken = at < text.size() && characters.find(text[at]) != std::string_view::npos;
    at += taken;
    return taken;
  };
  const auto take_digits = [&] {
    const std::size_t start = at;
    while (take("0123456789")) continue;
    return at > start;
  };
  take("-");
  if (!take("0") && !take_digits()) return false;
  if (take(".") && !take_digits()) return false;
  if (take("eE")) {
    take("+-");
    if (!take_digits()) return false;
  }
  return at == text.size();
}

// Such as 1e400: JSON allows it, but the library refuses it.
bool is_beyond_double(std::string_view number) {
  double value = 0;
  const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
  return read.ec == std::errc::result_out_of_range && is_json_number(number);
}

// The text with 0 in place of each number beyond a double, for the library to read.
std::string without_numbers_beyond_double(std::string_view text,
                                          const std::vector<std::string_view>& numbers) {
  std::string readable;
  const char* copied = text.data();
  for (std::string_view number : numbers) {
    if (!is_beyond_double(number)) continue;
    readable.append(copied, number.data()).append("0");
    copied = number.data() + number.size();
  }
  return readable.append(copied, text.data() + text.size());
}

// The library's own reader, bounded as deep as ours. `on_value` sees each value that is not an array or an
// object as soon as it is read, in the order of the text, and may change it.
std::optional<Value> parse_bounded(std::string_view text, const std::function<void(Value&)>& on_value) {
  struct TooDeep {};
  const auto bounded = [&](int depth, Value::parse_event_t event, Value& parsed) {
    if (std::cmp_greater(depth, max_depth)) throw TooDeep{};
    if (event == Value::parse_event_t::value && !parsed.is_structured()) on_value(parsed);
    return true;
  };
  try {
    Value value = Value::parse(text, bounded, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

const Value* child(const Value& parent, std::string_view step) {
  if (parent.is_array()) {
    auto index = text::parse_integer<std::size_t>(step);
    return index && *index < parent.size() ? &parent[*index] : nullptr;
  }
  auto found = parent.find(step);
  return found == parent.end() ? nullptr : &*found;
}

}  // namespace

void Codec<Value>::write(Writer& writer, const Value& value) {
  writer.raw(dump(value, -1));
}

// Built from the parsed tree, rather than by parsing its text once more: a large value is then held once
// beside the tree, not three times.
Value Codec<Value>::read(Node node) {
  switch (node.kind()) {
    case Node::Kind::null:
      return nullptr;
    case Node::Kind::boolean:
      return node.boolean();
    case Node::Kind::integer:
      // As the text reader takes it: a whole number without a sign is unsigned.
      if (node.text().starts_with('-')) return node.signed_integer(64);
      return node.unsigned_integer(64);
    case Node::Kind::fraction:
      return node.number();
    case Node::Kind::string:
      return std::string(node.string());
    case Node::Kind::array: {
      Value list = Value::array();
      node.for_each_element([&](Node element) { list.push_back(read(element)); });
      return list;
    }
    case Node::Kind::object:
      break;
  }
  // The last of two members with one name wins, as in the text reader.
  Value object = Value::object();
  node.for_each_member([&](std::string_view name, Node member) { object[std::string(name)] = read(member); });
  return object;
}

std::optional<Value> try_read_wide(const std::string& text) {
  if (auto value = best_effort([&] { return json::read<Value>(Document(text).root()); })) return value;
  return parse_bounded(text, [](Value&) {});
}

std::optional<Value> try_read_exact(std::string_view text) {
  // The library would pass over a byte-order mark, which is no JSON.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  const std::vector<std::string_view> numbers = number_texts(text);
  // The library refuses a number beyond a double, which JSON allows: since each number gets its own text
  // back, such a one is read as 0.
  const bool any_beyond_double = std::ranges::any_of(numbers, is_beyond_double);
  const std::string readable = any_beyond_double ? without_numbers_beyond_double(text, numbers) : "";
  std::size_t next = 0;
  return parse_bounded(any_beyond_double ? std::string_view(readable) : text, [&](Value& value) {
    if (value.is_number() && next < numbers.size()) value = kept_number(numbers[next++]);
  });
}

std::string pretty(const Value& value) {
  return dump(value, 2);
}

const Value& at(const Value& value, std::string_view pointer) {
  static const Value null;
  const Value* reached = &value;
  for (std::string_view step : text::tokens(pointer, [](char32_t c) { return c == '/'; })) {
    reached = child(*reached, step);
    if (!reached) return null;
  }
  return *reached;
}

std::optional<std::string> text_at(const Value& value, std::string_view pointer) {
  const Value& found = at(value, pointer);
  return found.is_string() ? std::optional(found.get<std::string>()) : std::nullopt;
}

}  // namespace plivet::json
