#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.hpp"
#include "mail/mime/message.hpp"

namespace plivet {

struct Attachment {
  std::string name;  // never empty
  std::string mime;
  std::string data;
  // As the mail that brought it declared it, so that a text passed on is read as it was written.
  std::optional<std::string> charset;
};

struct AttachmentInfo {
  uint32_t part = 0;  // the position in parse::list_attachments
  std::string name;
  std::string mime;
  uint64_t size = 0;
  bool runnable = false;
};
PLIVET_RECORD(AttachmentInfo, part, name, mime, size, runnable)

}  // namespace plivet

namespace plivet::parse {

// The files of a whole mail, with those of a winmail.dat in its place. Signatures and the pictures that the
// body shows are left out. Bytes that are no mail have none.
std::vector<Attachment> list_attachments(std::string_view raw);
std::vector<Attachment> list_attachments(const mime::Message& message);

// Those files and, in their place among them, the pictures that the body shows: what a mail passed on as
// text takes along, since its text cannot show them.
std::vector<Attachment> list_files_to_pass_on(std::string_view raw);

std::vector<AttachmentInfo> describe_attachments(const std::vector<Attachment>& attachments);

// Whether list_attachments would find any.
bool has_attachments(const mime::Message& message);

}  // namespace plivet::parse
