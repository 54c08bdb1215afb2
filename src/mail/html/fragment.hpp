#pragma once

#include <span>
#include <string_view>

#include "mail/html/scanner.hpp"

namespace plivet::html {

// Receives a parsed fragment in document order, with its character references decoded and without its
// comments. Names are in lower case; an element that HTML does not define has an empty one.
class FragmentVisitor {
 public:
  virtual ~FragmentVisitor() = default;
  // Answers whether to visit the element's content and then its end.
  virtual bool start_element(std::string_view name, std::span<const Attribute> attributes) = 0;
  virtual void end_element(std::string_view name) = 0;
  virtual void text(std::string_view content, std::string_view parent_name) = 0;
};

// Parses the HTML as a browser would the content of a div, except that there is no SVG or MathML: their
// elements count as undefined ones. Answers false, having visited nothing, if that would take too much
// time or memory.
bool visit_fragment(std::string_view html, FragmentVisitor& visitor);

}  // namespace plivet::html
