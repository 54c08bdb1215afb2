#include "platform/linux/window/icon.hpp"

namespace plivet::platform {

Object<GdkPixbuf> decode_icon(std::string_view file, int size) {
  Object<GInputStream> stream(g_memory_input_stream_new_from_data(file.data(), std::ssize(file), nullptr));
  Object<GdkPixbuf> image(
      gdk_pixbuf_new_from_stream_at_scale(stream.get(), size, size, false, nullptr, nullptr));
  return Object<GdkPixbuf>(image ? gdk_pixbuf_add_alpha(image.get(), false, 0, 0, 0) : nullptr);
}

}  // namespace plivet::platform
