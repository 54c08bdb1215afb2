#pragma once

#include <concepts>
#include <tuple>
#include <utility>

#include "base/json.hpp"

struct sqlite3_stmt;

// How C++ values become parameters, and rows become C++ values.
namespace plivet::store {

// A column does not hold the type that it is read as.
class ColumnError : public Error {
 public:
  using Error::Error;
};

// The parameters of a statement. Texts are not copied, so they must outlive its run.
class Parameters {
 public:
  explicit Parameters(sqlite3_stmt* statement) : statement_(statement) {}

  // Binds the next one: a text, a whole number, a flag, an enumeration (as its id), an optional of these, or
  // a vector (as a JSON array, for `IN (SELECT value FROM json_each(?1))`).
  void add(std::string_view text);
  void add(std::nullopt_t);
  template <std::integral T>
  void add(T number) {
    add_integer(static_cast<int64_t>(number));
  }
  template <NamedEnum E>
  void add(E value) {
    add(id_of(value));
  }
  template <class T>
  void add(const std::optional<T>& value) {
    value ? add(*value) : add(std::nullopt);
  }
  template <class T>
  void add(const std::vector<T>& values) {
    add_copy(json::write(values));
  }

 private:
  void add_integer(int64_t number);
  void add_copy(std::string_view text);

  sqlite3_stmt* statement_;
  int count_ = 0;
};

// The current row of a statement, read from left to right.
class Row {
 public:
  explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

  // Reads the next column as a text, a whole number, a flag or an optional of these; or as an optional
  // enumeration, absent when the id is unknown. A tuple, a pair or a record takes one column for each member.
  // A std::string_view lasts only as long as the row. Throws ColumnError.
  template <class T>
  T next() {
    T value{};
    read(value);
    return value;
  }

 private:
  void read(std::string_view& text);
  void read(std::string& text) { text = next<std::string_view>(); }
  void read(int64_t& number);
  void read(bool& flag) { flag = next<int64_t>() != 0; }
  template <std::integral T>
  void read(T& number) {
    auto wide = next<int64_t>();
    if (!std::in_range<T>(wide)) refuse_range(wide);
    number = static_cast<T>(wide);
  }
  template <class T>
  void read(std::optional<T>& value) {
    if (skip_null()) return;
    if constexpr (NamedEnum<T>) {
      value = from_id<T>(next<std::string_view>());
    } else {
      value = next<T>();
    }
  }
  template <class T>
  requires requires { std::tuple_size<T>::value; }
  void read(T& tuple) {
    std::apply([this](auto&... members) { (this->read(members), ...); }, tuple);
  }
  template <Record T>
  void read(T& record) {
    for_each_field<T>([&](const FieldOptions&, auto member) { this->read(record.*member); });
  }

  bool skip_null();
  void expect_type(int type) const;
  [[noreturn]] void refuse_range(int64_t number) const;

  sqlite3_stmt* statement_;
  int column_ = 0;
};

}  // namespace plivet::store
