#include "base/json_value.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "base/text.hpp"

namespace plivet::json {
namespace {

// A number read by `try_read_exact`, or a text of its that holds half of a character, is held as the bytes of
// its written form in a binary value, which no JSON text makes otherwise.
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

// JSON's own form of a number, where `scalar_texts` takes any run of the characters that one is made of.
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

// The place of each escape of a written text that stands for half of a character, a surrogate without its
// other half, such as "\ud83d" left of an emoji cut in two. JSON allows it; the library refuses it.
std::vector<std::size_t> lone_surrogates(std::string_view written) {
  std::vector<std::size_t> found;
  const auto unit_at = [&](std::size_t at) -> std::optional<unsigned> {
    if (at + 6 > written.size() || written.substr(at, 2) != "\\u") return std::nullopt;
    return text::parse_integer<unsigned>(written.substr(at + 2, 4), 16);
  };
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] != '\\') continue;
    const std::optional<unsigned> unit = unit_at(i);
    if (!unit) {
      ++i;
      continue;
    }
    const std::optional<unsigned> next = unit_at(i + 6);
    const bool high = *unit >= 0xD800 && *unit <= 0xDBFF, low = *unit >= 0xDC00 && *unit <= 0xDFFF;
    if (high && next && *next >= 0xDC00 && *next <= 0xDFFF) {
      i += 11;
      continue;
    }
    if (high || low) found.push_back(i);
    i += 5;
  }
  return found;
}

// The text for the library to read, when it would refuse this one: 0 in place of each number beyond a double,
// and the replacement character in place of each half of a character.
std::optional<std::string> readable_by_library(std::string_view text, const WrittenScalars& scalars) {
  struct Edit {
    std::size_t at;
    std::size_t width;
    std::string_view replacement;
  };
  std::vector<Edit> edits;
  for (std::string_view written : scalars.texts) {
    for (std::size_t at : lone_surrogates(written))
      edits.push_back({static_cast<std::size_t>(written.data() - text.data()) + at, 6, "\\ufffd"});
  }
  for (std::string_view number : scalars.numbers) {
    if (is_beyond_double(number))
      edits.push_back({static_cast<std::size_t>(number.data() - text.data()), number.size(), "0"});
  }
  if (edits.empty()) return std::nullopt;
  std::ranges::sort(edits, {}, &Edit::at);

  std::string readable;
  std::size_t copied = 0;
  for (const Edit& edit : edits) {
    readable.append(text, copied, edit.at - copied).append(edit.replacement);
    copied = edit.at + edit.width;
  }
  return readable.append(text, copied);
}

// The library's own reader, bounded as deep as ours. `on_value` sees each value that is not an array or an
// object, and each member's name, as soon as it is read, in the order of the text; it may change a value, and
// refuse the whole text by answering false.
std::optional<Value> parse_bounded(std::string_view text,
                                   const std::function<bool(Value::parse_event_t, Value&)>& on_value) {
  struct Refused {};
  const auto bounded = [&](int depth, Value::parse_event_t event, Value& parsed) {
    if (std::cmp_greater(depth, max_depth)) throw Refused{};
    const bool scalar = event == Value::parse_event_t::key ||
                        (event == Value::parse_event_t::value && !parsed.is_structured());
    if (scalar && !on_value(event, parsed)) throw Refused{};
    return true;
  };
  // The library takes a NUL byte for the end of its input, so that "{}\0{...}" would read as "{}" and the
  // rest be lost. No JSON text holds one: it is no white space, and a text may hold it only escaped. Nor is a
  // byte-order mark white space, which the library would pass over.
  if (text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  try {
    Value value = Value::parse(text, bounded, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const Refused&) {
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
  return parse_bounded(text, [](Value::parse_event_t, Value&) { return true; });
}

std::optional<Value> try_read_exact(std::string_view text) {
  const WrittenScalars scalars = scalar_texts(text);
  // Since each number and each text that the library refuses gets its own written form back, such a one is
  // read as something that the library takes.
  const std::optional<std::string> readable = readable_by_library(text, scalars);
  std::size_t next_number = 0, next_text = 0;
  return parse_bounded(readable ? std::string_view(*readable) : text,
                       [&](Value::parse_event_t event, Value& value) {
                         if (value.is_number() && next_number < scalars.numbers.size()) {
                           value = kept_number(scalars.numbers[next_number++]);
                         } else if (value.is_string() && next_text < scalars.texts.size()) {
                           const std::string_view written = scalars.texts[next_text++];
                           if (lone_surrogates(written).empty()) return true;
                           // A name is no value that could be kept as written.
                           if (event == Value::parse_event_t::key) return false;
                           value = kept_number(written);
                         }
                         return true;
                       });
}

bool names_a_member_twice(std::string_view text) {
  const std::optional<std::string> readable = readable_by_library(text, scalar_texts(text));
  std::vector<std::set<std::string, std::less<>>> names;
  bool repeated = false;
  auto follow = [&](int, Value::parse_event_t event, Value& parsed) {
    if (event == Value::parse_event_t::object_start) names.emplace_back();
    if (event == Value::parse_event_t::object_end) names.pop_back();
    if (event == Value::parse_event_t::key && !names.back().insert(parsed.get<std::string>()).second)
      repeated = true;
    return true;
  };
  std::ignore = Value::parse(readable ? std::string_view(*readable) : text, follow, false);
  return repeated;
}

bool holds_half_character(const Value& value) {
  if (value.is_binary()) return text_of_kept(value).starts_with('"');
  if (!value.is_structured()) return false;
  return std::ranges::any_of(value, [](const Value& element) { return holds_half_character(element); });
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
