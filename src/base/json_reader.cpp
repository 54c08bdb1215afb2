#include "base/json_reader.hpp"

#include <simdjson.h>

#include <bit>

#include "base/json.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"

namespace plivet::json {

namespace dom = simdjson::dom;

struct NodeAccess {
  static Node wrap(dom::element element) { return std::bit_cast<Node>(element); }
  static dom::element unwrap(Node node) { return std::bit_cast<dom::element>(node); }
};

namespace {

// A parser keeps its buffers; those of a larger text are not worth keeping.
constexpr std::size_t max_reused_bytes = 256 << 10;

template <class... Args>
[[noreturn]] void refuse(fmt::format_string<Args...> reason, Args&&... args) {
  throw ReadError(fmt::format(reason, std::forward<Args>(args)...));
}

std::string describe(Node node) {
  switch (node.kind()) {
    case Node::Kind::null:
      return "null";
    case Node::Kind::boolean:
      return fmt::format("boolean `{}`", node.text());
    case Node::Kind::integer:
      return fmt::format("integer `{}`", node.text());
    case Node::Kind::fraction:
      return fmt::format("floating point `{}`", write(node.number()));
    case Node::Kind::string:
      return fmt::format("string {}", node.text());
    case Node::Kind::array:
      return "sequence";
    case Node::Kind::object:
      break;
  }
  return "map";
}

[[noreturn]] void refuse_integer(Node node, char signedness, int bits) {
  std::string expected = fmt::format("{}{}", signedness, bits);
  if (!node.is(Node::Kind::integer)) node.refuse_type(expected);
  refuse("invalid value: {}, expected {}", describe(node), expected);
}

template <class T>
T get(Node node, std::string_view expected) {
  T value{};
  if (NodeAccess::unwrap(node).get(value)) node.refuse_type(expected);
  return value;
}

// An id is a string, or the only key of an object whose value is null.
std::string_view read_variant_id(Node node) {
  if (node.is(Node::Kind::string)) return node.string();
  auto object = get<dom::object>(node, "string or map");
  if (object.size() != 1) refuse("invalid value: map, expected map with a single key");
  if (Node value = NodeAccess::wrap(object.begin().value()); !value.is(Node::Kind::null))
    value.refuse_type("unit");
  return object.begin().key();
}

static_assert(reading_room >= simdjson::SIMDJSON_PADDING);

// Unless `in_place`, the parser reads a padded copy of the text.
simdjson::error_code parse_with(dom::parser& parser, dom::document& document, std::string_view text,
                                bool in_place) {
  if (parser.capacity() <= text.size()) {
    if (auto error = parser.allocate(std::max<std::size_t>(text.size(), 4096), max_depth)) return error;
  }
  return parser
      .parse_into_document(document, text.empty() ? "" : text.data(), text.size(), text.empty() || !in_place)
      .error();
}

bool is_beyond_64_bits(std::string_view number) {
  const std::string_view digits = number.starts_with('-') ? number.substr(1) : number;
  if (digits.empty() || !std::ranges::all_of(digits, text::is_ascii_digit)) return false;
  return number.starts_with('-') ? !text::parse_integer<int64_t>(number)
                                 : !text::parse_integer<uint64_t>(number);
}

// The parser refuses the whole text for such a number. Written as a fraction, it reads as the nearest double.
std::optional<std::string> with_wide_integers_as_fractions(std::string_view text) {
  std::string widened;
  std::size_t copied = 0;
  for (std::string_view number : scalar_texts(text).numbers) {
    if (!is_beyond_64_bits(number)) continue;
    const auto end = static_cast<std::size_t>(number.data() - text.data()) + number.size();
    widened.append(text, copied, end - copied).append(".0");
    copied = end;
  }
  if (copied == 0) return std::nullopt;
  return widened.append(text, copied);
}

void parse_into(dom::document& document, std::string_view text, bool in_place) {
  thread_local dom::parser reused;
  dom::parser single_use;
  const auto parse = [&](std::string_view one, bool where_it_lies) {
    return parse_with(one.size() <= max_reused_bytes ? reused : single_use, document, one, where_it_lies);
  };
  simdjson::error_code error = parse(text, in_place);
  if (error == simdjson::NUMBER_ERROR) {
    if (auto widened = with_wide_integers_as_fractions(text)) error = parse(*widened, false);
  }
  if (error) throw ReadError(simdjson::error_message(error));
}

}  // namespace

Node::Kind Node::kind() const {
  switch (NodeAccess::unwrap(*this).type()) {
    case dom::element_type::BOOL:
      return Kind::boolean;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
      return Kind::integer;
    case dom::element_type::DOUBLE:
      return Kind::fraction;
    case dom::element_type::STRING:
      return Kind::string;
    case dom::element_type::ARRAY:
      return Kind::array;
    case dom::element_type::OBJECT:
      return Kind::object;
    default:
      return Kind::null;
  }
}

bool Node::boolean() const {
  return get<bool>(*this, "a boolean");
}

std::string_view Node::string() const {
  return get<std::string_view>(*this, "a string");
}

double Node::number(std::string_view type_name) const {
  return get<double>(*this, type_name);
}

int64_t Node::signed_integer(int bits) const {
  const int64_t highest = INT64_MAX >> (64 - bits);
  int64_t value = 0;
  if (NodeAccess::unwrap(*this).get(value) || value > highest || value < -highest - 1)
    refuse_integer(*this, 'i', bits);
  return value;
}

uint64_t Node::unsigned_integer(int bits) const {
  uint64_t value = 0;
  if (NodeAccess::unwrap(*this).get(value) || value > UINT64_MAX >> (64 - bits))
    refuse_integer(*this, 'u', bits);
  return value;
}

void Node::for_each_element(const std::function<void(Node)>& visit) const {
  for (dom::element element : get<dom::array>(*this, "a sequence")) visit(NodeAccess::wrap(element));
}

void Node::for_each_member(const std::function<void(std::string_view, Node)>& visit) const {
  for (dom::key_value_pair member : get<dom::object>(*this, "a map"))
    visit(member.key, NodeAccess::wrap(member.value));
}

std::optional<Node> Node::find(std::string_view key) const {
  std::optional<Node> found;
  if (!is(Kind::object)) return found;
  for_each_member([&](std::string_view name, Node value) {
    if (name == key) found = value;
  });
  return found;
}

std::string Node::text() const {
  return simdjson::minify(NodeAccess::unwrap(*this));
}

void Node::refuse_type(std::string_view expected) const {
  refuse("invalid type: {}, expected {}", describe(*this), expected);
}

struct Document::Parsed : dom::document {};

Document::Document(std::string_view text) : parsed_(std::make_unique<Parsed>()) {
  parse_into(*parsed_, text, false);
}

Document::Document(const std::string& text) : parsed_(std::make_unique<Parsed>()) {
  parse_into(*parsed_, text, text.capacity() - text.size() >= reading_room);
}

Document::Document(Document&&) noexcept = default;
Document::~Document() = default;

Node Document::root() const {
  return NodeAccess::wrap(parsed_->root());
}

WrittenScalars scalar_texts(std::string_view text) {
  WrittenScalars found;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '"') {
      const std::size_t start = i;
      for (++i; i < text.size() && text[i] != '"'; ++i) i += text[i] == '\\';
      i = std::min(i + 1, text.size());
      found.texts.push_back(text.substr(start, i - start));
    } else if (text[i] == '-' || text::is_ascii_digit(text[i])) {
      const std::size_t end = std::min(text.find_first_not_of("0123456789+-.eE", i), text.size());
      found.numbers.push_back(text.substr(i, end - i));
      i = end;
    } else {
      ++i;
    }
  }
  return found;
}

void refuse_missing_field(std::string_view key) {
  refuse("missing field `{}`", key);
}

void refuse_duplicate_field(std::string_view key) {
  refuse("duplicate field `{}`", key);
}

void refuse_length(std::size_t length, std::string_view expected) {
  refuse("invalid length {}, expected {}", length, expected);
}

std::size_t read_variant_index(Node node, std::span<const std::string_view> ids) {
  std::string_view id = read_variant_id(node);
  if (auto found = std::ranges::find(ids, id); found != ids.end()) return found - ids.begin();

  auto quoted = mapped(ids, [](std::string_view known) { return fmt::format("`{}`", known); });
  refuse("unknown variant `{}`, expected {}", id,
         ids.size() <= 2 ? text::join(quoted, " or ") : "one of " + text::join(quoted, ", "));
}

}  // namespace plivet::json
