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

// The elements whose content a browser reads as text, where the scanner would see tags: a style tag there
// would hide everything after the element. A reader that knows it may be given such HTML has the scanner read
// their content as text.
bool is_textual_element(std::string_view element_name);

// Cuts HTML into tags and text in one fast pass, skipping comments and a last tag that is cut short. It is
// exact on what the sanitiser writes. On anything else it is a good guess, so safety must not rest on it.
class Scanner {
 public:
  explicit Scanner(std::string_view html) : rest_(html) {}
  std::optional<Token> next();
  // Takes what follows the tag just read, up to the element's closing tag or, for a plaintext element, to the
  // end, as raw text.
  void read_content_as_text(std::string_view element_name) { open_raw_element_ = element_name; }

 private:
  std::string_view take(std::size_t length);
  void skip_past(std::string_view ending);
  Token take_raw_text();
  std::optional<Token> take_tag();

  std::string_view rest_;
  std::string open_raw_element_;
};

}  // namespace plivet::html
