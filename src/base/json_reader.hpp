#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace plivet::json {

// Deep enough for any honest value, shallow enough for code that recurses over it.
inline constexpr std::size_t max_depth = 128;

// The text is not JSON, or not the JSON that was expected.
class ReadError : public Error {
 public:
  using Error::Error;
};

// A value inside a Document, which must outlive it. Members keep their order and their duplicates. Each
// accessor throws ReadError on a value of another kind.
class Node {
 public:
  enum class Kind { null, boolean, integer, fraction, string, array, object };

  Kind kind() const;
  bool is(Kind wanted) const { return kind() == wanted; }

  bool boolean() const;
  std::string_view string() const;
  double number(std::string_view type_name = "f64") const;
  // Refuses a fraction, even 12.0, and anything out of range.
  int64_t signed_integer(int bits) const;
  uint64_t unsigned_integer(int bits) const;

  void for_each_element(const std::function<void(Node)>& visit) const;
  void for_each_member(const std::function<void(std::string_view, Node)>& visit) const;
  // The last member of this name; nothing if there is none or this is no object.
  std::optional<Node> find(std::string_view key) const;

  // The value as compact JSON.
  std::string text() const;

  // Throws "invalid type: <this value>, expected <expected>".
  [[noreturn]] void refuse_type(std::string_view expected) const;

 private:
  friend struct NodeAccess;
  // Room for the parser's element, whose header is too heavy to include everywhere.
  alignas(void*) unsigned char element_[16];
};

// The bytes that a string must have to spare after its end for a Document to read it where it lies.
inline constexpr std::size_t reading_room = 64;

class Document {
 public:
  // Throws ReadError unless the whole text is one JSON value in valid UTF-8. A whole number beyond 64 bits
  // is read as the nearest double, as JavaScript takes it, so that it spoils only a field that reads it.
  explicit Document(std::string_view text);
  // The same, but a string with `reading_room` to spare is read where it lies rather than from a copy, so
  // that a long text is not held twice while it is read.
  explicit Document(const std::string& text);
  explicit Document(const char* text) : Document(std::string_view(text)) {}
  Document(Document&&) noexcept;
  ~Document();
  Node root() const;

 private:
  struct Parsed;
  std::unique_ptr<Parsed> parsed_;
};

// The numbers and the texts of a JSON text as they are written, in their order; a text with its quotes, and
// the names of members among the texts.
struct WrittenScalars {
  std::vector<std::string_view> numbers;
  std::vector<std::string_view> texts;
};
WrittenScalars scalar_texts(std::string_view text);

// The reading errors, for codecs.
[[noreturn]] void refuse_missing_field(std::string_view key);
[[noreturn]] void refuse_duplicate_field(std::string_view key);
[[noreturn]] void refuse_length(std::size_t length, std::string_view expected);

// The position among `ids` of the id that the node holds.
std::size_t read_variant_index(Node node, std::span<const std::string_view> ids);

}  // namespace plivet::json
