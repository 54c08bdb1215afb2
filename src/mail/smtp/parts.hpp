#pragma once

#include "mail/mime/gmime.hpp"
#include "mail/smtp/message.hpp"

// Private to this layer.
namespace plivet::smtp {

// The MIME tree under a message's headers.
mime::Object<GMimeObject> build_parts(const Body& body);

// The text with a space for each control character, so that it stays within its header.
std::string on_one_line(std::string_view value);

}  // namespace plivet::smtp
