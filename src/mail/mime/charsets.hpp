#pragma once

#include <optional>
#include <string>
#include <string_view>

// From the bytes of a mail to valid UTF-8.
namespace plivet::mime {

// The five bytes that windows-1252 leaves undefined become U+FFFD.
std::string decode_windows_1252(std::string_view bytes);

// An odd last byte is ignored.
std::string decode_utf16le(std::string_view bytes);

// Mail often declares no charset or the wrong one: bytes that do not fit are read as UTF-8 if they can be,
// else as windows-1252. When the bytes were `cut` short, a last character cut in two is dropped.
std::string decode_body(std::string_view bytes, const std::optional<std::string>& charset, bool cut);

// Encoded words rewritten as UTF-8 quoted-printable words, which GMime reads word by word, each run of words
// in one charset decoded as one text the way a body is. GMime reads a run of base64 words as one block, in
// which the padding that ends a word loses the words after it: « =?utf-8?B?RmFjdHVyZQ==?=
// =?utf-8?B?LnBkZg==?= » came out as « Facture ». And it turns a byte that its charset lacks into "?", or
// drops it: « =?utf-8?Q?caf=E9?= » came out as « caf? ».
std::string requote_encoded_words(std::string_view value);

// The text of a quoted-printable encoded word for these bytes: letters and digits as they are, every other
// byte as "=XX", which every reader takes back byte for byte.
std::string q_encoded(std::string_view bytes);

// For what GMime decoded, which may be null or invalid, and where ISO-8859-1 was taken literally although
// senders mean windows-1252.
std::string repair_decoded_text(const char* decoded);

}  // namespace plivet::mime
