#include "checks.hpp"
#include "mail/signature/signature.hpp"

namespace plivet::fuzz {
namespace {

// The HTML parser is not instrumented, so the fuzzer would never find its special cases alone: each byte
// outside ASCII stands for one of these.
constexpr std::string_view tags =
    "a b body br button caption col colgroup dd desc div font foreignObject form frame frameset h1 head html "
    "iframe image img input isindex li marquee math mi nobr noembed noframes noscript object option optgroup "
    "p "
    "plaintext pre rt ruby script select style svg table tbody td template textarea title tr xmp o:p";
constexpr std::string_view snippets[] = {"<a href=", "<img src=",  "javascript:", "data:",  " onerror=a()",
                                         "&#9;",     "&lt;",       "<!--",        "-->",    "<![CDATA[",
                                         "]]>",      "<!DOCTYPE>", "</>",         "\u00A0", "&#xD800;"};

std::vector<std::string> vocabulary() {
  std::vector<std::string> words(std::begin(snippets), std::end(snippets));
  for (std::string_view tag : text::tokens(tags)) {
    append(words, {fmt::format("<{}>", tag), fmt::format("</{}>", tag)});
  }
  return words;
}

std::string to_markup(std::string_view bytes) {
  static const std::vector<std::string> words = vocabulary();
  std::string html;
  for (unsigned char byte : bytes) {
    html += byte < 0x80 ? std::string(1, static_cast<char>(byte)) : words[(byte - 0x80) % words.size()];
  }
  return html;
}

}  // namespace
}  // namespace plivet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace plivet;
  const std::string html = fuzz::to_markup(fuzz::as_bytes(data, size));
  fuzz::check_sanitized(html);
  signature::sanitize_signature_html(html);
  return 0;
}
