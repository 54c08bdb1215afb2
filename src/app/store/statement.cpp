#include "app/store/statement.hpp"

#include <sqlite3.h>

namespace plivet::store {
namespace {

void check_binding(int status) {
  if (status != SQLITE_OK) fail("{}", sqlite3_errstr(status));
}

void bind_text(sqlite3_stmt* statement, int index, std::string_view text, sqlite3_destructor_type lifetime) {
  // A null pointer would bind NULL.
  const char* bytes = text.empty() ? "" : text.data();
  check_binding(sqlite3_bind_text64(statement, index, bytes, text.size(), lifetime, SQLITE_UTF8));
}

}  // namespace

void Parameters::add(std::string_view text) {
  bind_text(statement_, ++count_, text, SQLITE_STATIC);
}

void Parameters::add_copy(std::string_view text) {
  bind_text(statement_, ++count_, text, SQLITE_TRANSIENT);
}

void Parameters::add(std::nullopt_t) {
  check_binding(sqlite3_bind_null(statement_, ++count_));
}

void Parameters::add_integer(int64_t number) {
  check_binding(sqlite3_bind_int64(statement_, ++count_, number));
}

void Row::read(std::string_view& text) {
  expect_type(SQLITE_TEXT);
  // Asked for as a blob, the text is not copied again just to end it with a NUL.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column_));
  text = {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column_++))};
}

void Row::read(int64_t& number) {
  expect_type(SQLITE_INTEGER);
  number = sqlite3_column_int64(statement_, column_++);
}

bool Row::skip_null() {
  if (sqlite3_column_type(statement_, column_) != SQLITE_NULL) return false;
  ++column_;
  return true;
}

void Row::expect_type(int type) const {
  static constexpr std::string_view type_names[] = {"", "Integer", "Real", "Text", "Blob", "Null"};
  int found = sqlite3_column_type(statement_, column_);
  if (found == type) return;
  const char* name = sqlite3_column_name(statement_, column_);
  throw ColumnError(fmt::format("Invalid column type {} at index: {}, name: {}", type_names[found], column_,
                                name ? name : ""));
}

void Row::refuse_range(int64_t number) const {
  throw ColumnError(fmt::format("Integer {} out of range at index {}", number, column_ - 1));
}

}  // namespace plivet::store
