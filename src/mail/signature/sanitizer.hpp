#pragma once

#include <string>
#include <string_view>

namespace plivet::signature {

// Keeps only the tags, attributes and address schemes that mail needs. In the answer every attribute is
// written ` name="value"`, and outside a style element "<" and ">" only ever delimit tags. Markup that would
// take too much time or memory comes back as its escaped text.
std::string sanitize_html(std::string_view html);

}  // namespace plivet::signature
