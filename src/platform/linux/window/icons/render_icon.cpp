// Draws the icon's SVG as the PNG that the window and the tray show, at build time:
//   render_icon ICON.svg SIZE OUT.png
// Decoding the SVG in the running window would keep its renderer, some 6 MiB, in memory for the whole run.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ICON.svg SIZE OUT.png\n", argv[0]);
    return 2;
  }
  int size = std::stoi(argv[2]);
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file_at_scale(argv[1], size, size, false, &error);
  if (!image || !gdk_pixbuf_save(image, argv[3], "png", &error, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error ? error->message : "unreadable");
    return 1;
  }
  g_object_unref(image);
}
