#include "mail/parse/tnef.hpp"

#include "base/text.hpp"
#include "mail/content/content.hpp"
#include "mail/mime/charsets.hpp"
#include "mail/parse/file_names.hpp"

namespace plivet::parse {

namespace {

constexpr std::string_view tnef_signature = "\x78\x9F\x3E\x22";
constexpr uint32_t attachment_level = 2;

// Attributes.
constexpr uint32_t att_attach_renddata = 0x69002;
constexpr uint32_t att_attach_title = 0x18010;
constexpr uint32_t att_attach_data = 0x6800F;
constexpr uint32_t att_attachment = 0x69005;

// MAPI properties and their types.
constexpr uint32_t pr_attach_long_filename = 0x3707;
constexpr uint32_t first_named_property = 0x8000;
constexpr uint32_t multi_valued = 0x1000;
constexpr uint32_t pt_object = 0x000D;
constexpr uint32_t pt_string8 = 0x001E;
constexpr uint32_t pt_unicode = 0x001F;
constexpr uint32_t pt_binary = 0x0102;
constexpr std::size_t guid_size = 16;

// Reads little-endian data. Past the end it gives nothing but zeroes and stays failed.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : rest_(data) {}

  bool failed() const { return failed_; }
  bool at_end() const { return rest_.empty(); }

  std::string_view bytes(std::size_t count) {
    failed_ |= count > rest_.size();
    const std::string_view taken = failed_ ? "" : rest_.substr(0, count);
    rest_.remove_prefix(failed_ ? rest_.size() : count);
    return taken;
  }

  uint32_t integer(std::size_t size) {
    uint32_t value = 0;
    for (int shift = 0; unsigned char byte : bytes(size))
      value |= uint32_t{byte} << std::exchange(shift, shift + 8);
    return value;
  }

  // A length, then that many bytes padded to a multiple of four.
  std::string_view padded_bytes() {
    const std::string_view value = bytes(integer(4));
    bytes(std::min((4 - value.size() % 4) % 4, rest_.size()));
    return value;
  }

 private:
  std::string_view rest_;
  bool failed_ = false;
};

struct Entry {
  std::string title;
  std::string long_name;
  std::optional<std::string_view> data;
};

std::string trim_name(std::string_view name) {
  return std::string(text::trim(text::trim_end_chars(name, {U"\0", 1})));
}

std::string tnef_text(std::string_view bytes) {
  return trim_name(mime::decode_windows_1252(bytes));
}

bool has_variable_size(uint32_t type) {
  return type == pt_object || type == pt_string8 || type == pt_unicode || type == pt_binary;
}

std::optional<std::size_t> fixed_size(uint32_t type) {
  if ((type >= 1 && type <= 4) || type == 0x0A || type == 0x0B) return 4;
  if ((type >= 5 && type <= 7) || type == 0x14 || type == 0x40) return 8;
  if (type == 0x48) return guid_size;
  return std::nullopt;
}

void skip_property_name(Cursor& cursor) {
  cursor.bytes(guid_size);
  const bool is_number = cursor.integer(4) == 0;
  is_number ? cursor.bytes(4) : cursor.padded_bytes();
}

// Answers false for a type whose size is unknown.
bool skip_values(Cursor& cursor, uint32_t flagged_type) {
  const uint32_t type = flagged_type & ~multi_valued;
  if (has_variable_size(type)) {
    for (uint32_t left = cursor.integer(4); left > 0 && !cursor.failed(); --left) cursor.padded_bytes();
    return true;
  }
  const std::optional<std::size_t> size = fixed_size(type);
  if (size) cursor.bytes(*size * ((flagged_type & multi_valued) != 0 ? cursor.integer(4) : 1));
  return size.has_value();
}

std::string read_text_value(Cursor& cursor, uint32_t type) {
  if ((type != pt_string8 && type != pt_unicode) || cursor.integer(4) == 0) return "";
  const std::string_view value = cursor.padded_bytes();
  return type == pt_string8 ? tnef_text(value) : trim_name(mime::decode_utf16le(value));
}

std::string long_file_name(std::string_view properties) {
  Cursor cursor(properties);
  for (uint32_t left = cursor.integer(4); left > 0 && !cursor.failed(); --left) {
    const uint32_t type = cursor.integer(2);
    const uint32_t id = cursor.integer(2);
    if (id == pr_attach_long_filename) return read_text_value(cursor, type);
    if (id >= first_named_property) skip_property_name(cursor);
    if (!skip_values(cursor, type)) break;
  }
  return "";
}

void apply_attribute(std::vector<Entry>& entries, uint32_t id, std::string_view data) {
  if (id == att_attach_renddata || entries.empty()) entries.emplace_back();
  Entry& entry = entries.back();
  if (id == att_attach_title) entry.title = tnef_text(data);
  if (id == att_attach_data) entry.data = data;
  if (id == att_attachment) entry.long_name = long_file_name(data);
}

Attachment to_attachment(const Entry& entry, std::string_view data) {
  std::string name = clean_file_name(entry.long_name.empty() ? entry.title : entry.long_name);
  if (name.empty()) name = default_file_name;
  return {.name = name, .mime = std::string(type_for_file_name(name)), .data = std::string(data)};
}

}  // namespace

bool is_tnef(const mime::Part& part) {
  const std::string type = content::part_mime_type(part);
  return type == "application/vnd.ms-tnef" || type == "application/ms-tnef" ||
         text::equals_ignore_ascii_case(part.file_name().value_or(""), "winmail.dat");
}

std::optional<std::vector<Attachment>> read_tnef(std::string_view stream) {
  Cursor cursor(stream);
  if (cursor.bytes(tnef_signature.size()) != tnef_signature) return std::nullopt;
  cursor.bytes(2);  // the key

  std::vector<Entry> entries;
  while (!cursor.at_end()) {
    const uint32_t level = cursor.integer(1);
    const uint32_t id = cursor.integer(4);
    const std::string_view data = cursor.bytes(cursor.integer(4));
    cursor.bytes(2);  // the checksum
    if (level == attachment_level) apply_attribute(entries, id, data);
  }
  if (cursor.failed()) return std::nullopt;

  std::vector<Attachment> files;
  for (const Entry& entry : entries) {
    if (entry.data) files.push_back(to_attachment(entry, *entry.data));
  }
  return files;
}

}  // namespace plivet::parse
