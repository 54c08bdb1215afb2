#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/linux/glib.hpp"

namespace plivet::platform {

// A square image with an alpha channel, or null if the file cannot be read.
Object<GdkPixbuf> decode_icon(std::string_view file, int size);

}  // namespace plivet::platform
