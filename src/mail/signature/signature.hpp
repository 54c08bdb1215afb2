#pragma once

#include <string>
#include <string_view>

#include "base/record.hpp"

namespace plivet::signature {

// Both are empty, or `text` is what `html` reads as (nothing, if it is only pictures).
struct Sanitized {
  std::string html;
  std::string text;
};
PLIVET_RECORD(Sanitized, html, text)

Sanitized sanitize_signature_html(std::string_view html);

// Escapes the text, makes its web addresses clickable and joins its lines with "<br>\n".
std::string text_to_html(std::string_view plain);

// The signature's words without a "--" line at their top: the mail puts its own separator above them.
std::string_view without_separator(std::string_view signature);

// The body without the "-- " line and the signature that end it; unchanged if they do not. The page cuts a
// reopened draft by the same test (unsignedDraft): keep the two in step.
std::string strip_trailing_signature(std::string_view body, std::string_view signature);

}  // namespace plivet::signature
