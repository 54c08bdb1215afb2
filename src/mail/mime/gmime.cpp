#include "mail/mime/gmime.hpp"

#include <mutex>

#ifdef PLIVET_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace plivet::mime {

void initialise_gmime() {
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef PLIVET_LEAK_CHECK
    // GMime loses a few bytes, once, for each type that is registered again.
    const __lsan::ScopedDisabler known_leak;
#endif
    g_mime_init();
    // An embedded mail stays bytes. They are then saved exactly as they came, and GMime, which puts no bound
    // on the work that an address header can cause, never reads one unasked.
    for (const char* subtype : embedded_mail_subtypes)
      g_mime_object_register_type("message", subtype, GMIME_TYPE_PART);
  });
}

Object<GMimeStream> stream_of(std::string_view bytes) {
  return Object<GMimeStream>(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
}

std::string to_bytes(GMimeObject* object, GMimeNewLineFormat line_ending) {
  Handle<GMimeFormatOptions, g_mime_format_options_free> options(g_mime_format_options_new());
  g_mime_format_options_set_newline_format(options.get(), line_ending);
  Object<GMimeStream> stream(g_mime_stream_mem_new());
  g_mime_object_write_to_stream(object, options.get(), stream.get());
  const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
  return {bytes->data, bytes->data + bytes->len};
}

}  // namespace plivet::mime
