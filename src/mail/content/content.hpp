#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "mail/mime/message.hpp"

namespace plivet::content {

// A larger picture is listed among the attachments instead of being shown in the body.
inline constexpr std::size_t max_inline_image_bytes = std::size_t{4} << 20;

// Whether opening a file of this name would run it.
bool is_dangerous_attachment(std::string_view file_name);

// A part that declares no type is plain text.
std::string part_mime_type(const mime::Part& part);

// The key under which a Content-ID and a cid: address meet.
std::string normalize_content_id(std::string_view content_id);

// A cid: address in some HTML.
struct CidReference {
  std::string_view address;  // the piece of the HTML, scheme included
  std::string key;
};

// Those of its elements' attributes and style sheets, in order: its text names no picture.
std::vector<CidReference> find_cid_references(std::string_view html);

// The parts that a body refers to.
class CidReferences {
 public:
  void add_from(std::string_view html);
  bool includes(std::string_view content_id) const;

 private:
  std::unordered_set<std::string> keys_;
};

}  // namespace plivet::content
