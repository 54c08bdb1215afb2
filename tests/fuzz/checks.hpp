#pragma once

#include <cstdint>
#include <cstdlib>

#include "base/error.hpp"
#include "base/json.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/html/fragment.hpp"
#include "mail/parse/attachments.hpp"
#include "mail/signature/sanitizer.hpp"

// What must hold whatever the input. A breach aborts, and libFuzzer keeps the input.
namespace plivet::fuzz {

inline std::string_view as_bytes(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void require(bool holds, std::string_view what) {
  if (holds) return;
  log_line("[fuzz] {}", what);
  std::abort();
}

// The JSON writer replaces invalid UTF-8, so only a valid record reads back the same.
template <class Record>
void require_storable(const Record& record) {
  require(json::read<Record>(json::write(record)) == record, "the record does not survive storage");
}

inline void check_names(const std::vector<Attachment>& attachments) {
  for (const Attachment& file : attachments) {
    require(!file.name.empty() && text::is_valid_utf8(file.name + file.mime), "unreadable file name or type");
    require(!text::contains_any(file.name, {"/", "\\"}) && !text::has_control(file.name), "unsafe file name");
  }
}

class ActiveContentCheck : public html::FragmentVisitor {
 public:
  bool start_element(std::string_view name, std::span<const html::Attribute> attributes) override {
    // SVG and MathML have no name here.
    constexpr std::string_view active[] = {"",     "script", "iframe", "frame", "object", "embed",
                                           "form", "input",  "button", "link",  "meta",   "base"};
    require(!contains(active, name), "active element");
    for (const html::Attribute& attribute : attributes) {
      require(!attribute.name.starts_with("on"), "event handler");
      if (attribute.name == "href" || attribute.name == "src") check_address(name, attribute.value);
    }
    return true;
  }
  void end_element(std::string_view) override {}
  void text(std::string_view, std::string_view) override {}

 private:
  static void check_address(std::string_view element, std::string_view value) {
    std::string address = text::ascii_lower(value);
    std::erase_if(address, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
    const std::string_view start = text::trim_chars(address, U" \f\1");
    for (std::string_view scheme : {"javascript:", "vbscript:", "file:"}) {
      require(!start.starts_with(scheme), "forbidden scheme");
    }
    require(element != "a" || !start.starts_with("data:"), "link to a data: address");
  }
};

// Parsed again, as a browser will, the sanitised HTML holds nothing that can act.
inline void check_sanitized(std::string_view html) {
  const std::string clean = signature::sanitize_html(html);
  require(text::is_valid_utf8(clean), "sanitised HTML is not UTF-8");
  ActiveContentCheck check;
  html::visit_fragment(clean, check);
}

}  // namespace plivet::fuzz
