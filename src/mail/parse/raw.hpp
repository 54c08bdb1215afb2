#pragma once

#include <optional>
#include <string_view>

#include "mail/mime/message.hpp"

namespace plivet::parse {

// The MIME structure of a fetched mail. Old programs write raw 8-bit text in headers, so a header block that
// is not UTF-8 is read as windows-1252; the body keeps its own charsets. `cut` as for mime::Message::parse.
std::optional<mime::Message> read_message(std::string_view raw, bool cut = false);

}  // namespace plivet::parse
