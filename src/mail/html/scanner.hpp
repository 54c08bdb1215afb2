#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plivet::html {

struct Attribute {
  std::string_view name;
  std::string_view value;
};

// Its views are pieces of the scanned HTML, with their character references left as written.
struct Token {
  // Raw text is the content of a style, script or title element.
  enum class Kind { text, raw_text, open, close };

  Kind kind;
  std::string_view source;
  std::string name;  // of the tag, or of the element that holds the raw text; in lower case

  std::vector<Attribute> attributes() const;
  std::optional<std::string_view> attribute(std::string_view attribute_name) const;
};

// Cuts HTML into tags and text in one fast pass, skipping comments and a last tag that is cut short. It is
// exact on what the sanitiser writes. On anything else it is a good guess, so safety must not rest on it.
class Scanner {
 public:
  // A browser reads the content of an xmp, textarea, iframe, noembed, noframes or plaintext element as text,
  // up to the element's closing tag, or to the end for plaintext; read as tags, a style tag there would hide
  // all that follows. The sanitiser's own HTML holds none, and is read as tags.
  enum class Textual { as_tags, as_text };

  explicit Scanner(std::string_view html, Textual textual = Textual::as_tags)
      : rest_(html), textual_(textual) {}
  std::optional<Token> next();

 private:
  std::string_view take(std::size_t length);
  void skip_past(std::string_view ending);
  Token take_raw_text();
  std::optional<Token> take_tag();

  std::string_view rest_;
  Textual textual_;
  std::string open_raw_element_;
};

}  // namespace plivet::html
