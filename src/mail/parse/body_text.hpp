#pragma once

#include <string>

#include "mail/mime/message.hpp"

namespace plivet::parse {

// What the mail says, as plain text whose lines end in "\n"; an empty line separates its parts.
std::string body_text(const mime::Message& message);

}  // namespace plivet::parse
