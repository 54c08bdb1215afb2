#pragma once

#include "mail/mime/gmime.hpp"
#include "mail/smtp/message.hpp"

// Private to this layer.
namespace plivet::smtp {

// The MIME tree under a message's headers.
mime::Object<GMimeObject> build_parts(const Body& body);

}  // namespace plivet::smtp
