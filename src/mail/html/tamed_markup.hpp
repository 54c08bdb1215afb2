#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plivet::html {

// HTML rewritten so that Gumbo can be trusted with it, and the way back for the texts that Gumbo delivers.
//
// A few elements switch Gumbo to modes in which malformed markup fails its assertions, which ends the
// process: a mark after their name makes them ordinary undefined elements. Embedded pictures, which are most
// of the bytes of some honest mail, are set aside behind another mark.
class TamedMarkup {
 public:
  // The HTML must outlive this.
  explicit TamedMarkup(std::string_view html);

  std::string_view text() const { return text_; }

  // A text or an attribute value without its marks. Each picture comes back once only, since the parser may
  // copy an element any number of times.
  std::string restore(std::string_view parsed);

  // Whether this is the start tag of a template, as the tamed text writes it.
  static bool opens_template(std::string_view tag);

 private:
  std::string set_pictures_aside(std::string_view html);

  std::vector<std::string_view> pictures_;
  std::string text_;
};

}  // namespace plivet::html
