#pragma once

#include <optional>

#include "mail/parse/attachments.hpp"

// The winmail.dat container in which Microsoft's mail programs wrap attachments.
namespace plivet::parse {

bool is_tnef(const mime::Part& part);

// The files inside; nothing if the stream is not TNEF or is cut short.
std::optional<std::vector<Attachment>> read_tnef(std::string_view stream);

}  // namespace plivet::parse
