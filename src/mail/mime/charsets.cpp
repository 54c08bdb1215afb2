#include "mail/mime/charsets.hpp"

#include <fmt/core.h>
#include <iconv.h>

#include <array>
#include <cerrno>

#include "base/encoding.hpp"
#include "base/lists.hpp"
#include "base/text.hpp"
#include "mail/mime/gmime.hpp"

namespace plivet::mime {

namespace {

constexpr std::string_view replacement_character = "\uFFFD";

char32_t windows_1252_character(char32_t byte) {
  constexpr std::u32string_view from_0x80 = U"€\uFFFD‚ƒ„…†‡ˆ‰Š‹Œ\uFFFDŽ\uFFFD\uFFFD‘’“”•–—˜™š›œ\uFFFDžŸ";
  static_assert(from_0x80.size() == 32);
  return byte >= 0x80 && byte < 0xA0 ? from_0x80[byte - 0x80] : byte;
}

// Lower case and without punctuation, so that "ISO_8859-1" and "iso-8859-1" are one name.
std::string charset_key(std::string_view charset) {
  std::string key = text::ascii_lower(charset);
  std::erase_if(key, [](char c) { return !text::is_ascii_alphanumeric(c); });
  return key;
}

bool means_windows_1252(std::string_view key) {
  constexpr std::string_view keys[] = {"usascii", "ascii",  "ansix341968",  "iso88591",   "latin1",
                                       "l1",      "cp1252", "iso885911987", "windows1252"};
  return contains(keys, key);
}

// The charsets whose declaration is believed even when some bytes do not fit it.
bool is_trusted(std::string_view key) {
  constexpr std::string_view prefixes[] = {"utf7",   "unicode11utf7", "utf16",     "iso8859", "latin",
                                           "cp125",  "windows125",    "koi8",      "ibm850",  "cp850",
                                           "tis620", "windows874",    "macintosh", "macroman"};
  return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return key.starts_with(prefix); });
}

// The names that mail programs give charsets that iconv knows under another.
std::string iconv_name(const std::string& charset) {
  constexpr std::pair<std::string_view, std::string_view> aliases[] = {{"unicode11utf7", "UTF-7"},
                                                                       {"xsjis", "SHIFT_JIS"},
                                                                       {"xeucjp", "EUC-JP"},
                                                                       {"xgbk", "GBK"},
                                                                       {"gb231280", "GB2312"},
                                                                       {"xmacroman", "MACINTOSH"},
                                                                       {"xmaccyrillic", "MACCYRILLIC"},
                                                                       {"cp850", "CP850"},
                                                                       {"ibm850", "IBM850"},
                                                                       {"cp866", "CP866"},
                                                                       {"ibm866", "IBM866"}};
  const std::string key = charset_key(charset);
  const auto* alias = std::ranges::find(aliases, key, &std::pair<std::string_view, std::string_view>::first);
  return alias == std::end(aliases) ? charset : std::string(alias->second);
}

// HZ writes GB2312 in seven bits, which iconv does not read: between "~{" and "~}" each byte of a character
// has its high bit cleared, "~~" is a tilde, and a "~" that ends a line joins it to the next. A line break
// ends the Chinese text that a broken mail left open.
std::string euc_cn_of_hz(std::string_view bytes) {
  std::string converted;
  converted.reserve(bytes.size());
  bool chinese = false;
  auto is_seven_bit_half = [](char byte) { return byte >= 0x21 && byte <= 0x7E; };
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    const char byte = bytes[index];
    const std::string_view escape = bytes.substr(index, 2);
    if (escape == "~{" || escape == "~}") {
      chinese = escape == "~{";
      ++index;
    } else if (escape == "~\n" || bytes.substr(index, 3) == "~\r\n") {
      index += escape == "~\n" ? 1 : 2;
    } else if (escape == "~~" && !chinese) {
      converted += '~';
      ++index;
    } else if (chinese && is_seven_bit_half(byte)) {
      converted += static_cast<char>(byte | 0x80);
      if (index + 1 < bytes.size() && is_seven_bit_half(bytes[index + 1])) {
        converted += static_cast<char>(bytes[++index] | 0x80);
      }
    } else {
      if (byte == '\n') chinese = false;
      converted += byte;
    }
  }
  return converted;
}

// Whether the bytes may end inside a character, as a preview's can.
enum class Ending { may_be_cut, whole };

// Nothing for an unknown charset.
std::optional<std::string> convert(std::string_view bytes, const std::string& charset, Ending ending) {
  initialise_gmime();
  iconv_t converter = g_mime_iconv_open("UTF-8", charset.c_str());
  if (reinterpret_cast<intptr_t>(converter) == -1) return std::nullopt;
  OnExit close([&] { g_mime_iconv_close(converter); });

  std::string converted;
  char* input = const_cast<char*>(bytes.data());
  std::size_t input_left = bytes.size();
  auto step = [&](char** source) {
    std::array<char, 4096> buffer;
    char* output = buffer.data();
    std::size_t room = buffer.size();
    const bool stopped = iconv(converter, source, &input_left, &output, &room) == std::string::npos;
    const int error = stopped ? errno : 0;
    converted.append(buffer.data(), output);
    return error;
  };
  while (input_left > 0) {
    const int error = step(&input);
    if (error == EINVAL) {
      if (ending == Ending::whole) converted += replacement_character;
      break;
    }
    if (error != EILSEQ) continue;
    converted += replacement_character;
    if (input_left > 0) ++input, --input_left;
  }
  // Some converters hold a letter back in case an accent follows.
  step(nullptr);
  return text::to_valid_utf8(converted);
}

std::string_view without_incomplete_last_character(std::string_view bytes) {
  for (std::size_t length = 1; length <= 3 && length <= bytes.size(); ++length) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - length]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t full_length = byte > 0xF4 || byte < 0xC2 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    return length < full_length ? bytes.substr(0, bytes.size() - length) : bytes;
  }
  return bytes;
}

std::string decode_utf8_or_windows_1252(std::string_view bytes, bool declared_utf8, Ending ending) {
  const std::string_view whole = ending == Ending::whole ? bytes : without_incomplete_last_character(bytes);
  // After nothing but ASCII, a last byte such as 0xE9 is more likely "é" than half a character.
  const bool looks_like_utf8 = whole.size() == bytes.size() || declared_utf8 || !text::is_ascii(whole);
  return looks_like_utf8 && text::is_valid_utf8(whole) ? std::string(whole) : decode_windows_1252(bytes);
}

}  // namespace

std::string decode_windows_1252(std::string_view bytes) {
  if (text::is_ascii(bytes)) return std::string(bytes);
  std::string decoded;
  decoded.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char byte : bytes) {
    if (byte < 0x80) {
      decoded += static_cast<char>(byte);
    } else {
      text::append_char(decoded, windows_1252_character(byte));
    }
  }
  return decoded;
}

std::string decode_utf16le(std::string_view bytes) {
  auto unit_at = [&](std::size_t index) -> char32_t {
    if (index + 1 >= bytes.size()) return 0;
    return static_cast<unsigned char>(bytes[index]) | static_cast<unsigned char>(bytes[index + 1]) << 8;
  };
  std::string decoded;
  for (std::size_t index = 0; index + 1 < bytes.size(); index += 2) {
    char32_t character = unit_at(index);
    if ((character & 0xFC00) == 0xD800 && (unit_at(index + 2) & 0xFC00) == 0xDC00) {
      index += 2;
      character = 0x10000 + ((character & 0x3FF) << 10) + (unit_at(index) & 0x3FF);
    } else if ((character & 0xF800) == 0xD800) {
      character = U'\uFFFD';
    }
    text::append_char(decoded, character);
  }
  return decoded;
}

namespace {

std::string decode(std::string_view bytes, const std::optional<std::string>& declared, Ending ending) {
  const std::optional<std::string> charset = declared ? std::optional(iconv_name(*declared)) : std::nullopt;
  const std::string key = charset_key(charset.value_or(""));
  if (means_windows_1252(key)) return decode_windows_1252(bytes);
  if (!key.empty() && key != "utf8") {
    const bool hz = key == "hzgb2312" || key == "hz";
    std::optional<std::string> converted =
        hz ? convert(euc_cn_of_hz(bytes), "GB2312", ending) : convert(bytes, *charset, ending);
    if (converted && (is_trusted(key) || !text::contains(*converted, replacement_character)))
      return *converted;
  }
  return decode_utf8_or_windows_1252(bytes, key == "utf8", ending);
}

}  // namespace

std::string decode_body(std::string_view bytes, const std::optional<std::string>& charset, bool cut) {
  return decode(bytes, charset, cut ? Ending::may_be_cut : Ending::whole);
}

std::string q_encoded(std::string_view bytes) {
  std::string encoded;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    encoded += text::is_ascii_alphanumeric(value) ? std::string(1, byte) : fmt::format("={:02X}", value);
  }
  return encoded;
}

namespace {

constexpr std::string_view header_blanks = " \t\r\n";

std::string q_decoded(std::string_view payload) {
  std::string bytes;
  for (std::size_t index = 0; index < payload.size(); ++index) {
    const auto byte =
        payload[index] == '=' ? text::parse_integer<uint8_t>(payload.substr(index + 1, 2), 16) : std::nullopt;
    if (byte && index + 2 < payload.size()) {
      bytes += static_cast<char>(*byte);
      index += 2;
    } else {
      bytes += payload[index] == '_' ? ' ' : payload[index];
    }
  }
  return bytes;
}

struct EncodedWord {
  std::size_t end = 0;
  std::string_view charset;
  std::string bytes;
};

// The encoded word that starts at "=?". Nothing when none can end after it, so that the caller stops.
std::optional<std::optional<EncodedWord>> encoded_word_at(std::string_view value, std::size_t start) {
  const std::size_t charset_end = value.find('?', start + 2);
  if (charset_end == value.npos) return std::nullopt;
  if (charset_end + 2 >= value.size() || value[charset_end + 2] != '?') return std::optional<EncodedWord>();
  const char encoding = text::ascii_upper(value.substr(charset_end + 1, 1)).front();
  if (encoding != 'B' && encoding != 'Q') return std::optional<EncodedWord>();
  // No "?" stands in the encoded text, so the first one ends it: a search for the next "?=" would cross
  // every broken word that follows, and a header made of them would take minutes.
  const std::size_t end = value.find('?', charset_end + 3);
  if (end == value.npos) return std::nullopt;
  const std::string_view charset = value.substr(start + 2, charset_end - start - 2);
  const std::string_view payload = value.substr(charset_end + 3, end - charset_end - 3);
  if (end + 1 >= value.size() || value[end + 1] != '=' || charset.empty() ||
      charset.find_first_of(header_blanks) != charset.npos ||
      payload.find_first_of(header_blanks) != payload.npos) {
    return std::optional<EncodedWord>();
  }
  std::optional<std::string> bytes;
  if (encoding == 'B') {
    std::string padded(payload);
    padded.append((4 - padded.size() % 4) % 4, '=');
    bytes = base64_decode(padded);
  } else {
    bytes = q_decoded(payload);
  }
  if (!bytes) return std::optional<EncodedWord>();
  return std::optional<EncodedWord>(
      EncodedWord{.end = end + 2, .charset = charset, .bytes = std::move(*bytes)});
}

}  // namespace

std::string requote_encoded_words(std::string_view value) {
  std::string requoted;
  std::size_t copied = 0;
  for (std::size_t start = value.find("=?"); start != value.npos; start = value.find("=?", start + 2)) {
    auto word = encoded_word_at(value, start);
    if (!word) break;
    if (!*word) continue;
    // A run of words in one charset is one text, which may cut a character in two between its words.
    std::string bytes = std::move((*word)->bytes);
    std::size_t end = (*word)->end;
    for (;;) {
      const std::size_t next = std::min(value.find_first_not_of(header_blanks, end), value.size());
      if (value.substr(next, 2) != "=?") break;
      auto following = encoded_word_at(value, next);
      if (!following || !*following ||
          !text::equals_ignore_ascii_case((*following)->charset, (*word)->charset)) {
        break;
      }
      bytes += (*following)->bytes;
      end = (*following)->end;
    }
    const std::string_view charset = (*word)->charset.substr(0, (*word)->charset.find('*'));
    requoted.append(value.substr(copied, start - copied)).append("=?UTF-8?Q?");
    requoted.append(q_encoded(decode(bytes, std::string(charset), Ending::whole))).append("?=");
    copied = end;
    start = end - 2;
  }
  return requoted.append(value.substr(copied));
}

std::string repair_decoded_text(const char* decoded) {
  const std::string_view bytes = decoded ? decoded : "";
  if (text::is_ascii(bytes)) return std::string(bytes);
  std::u32string characters = text::to_chars(text::to_valid_utf8(bytes));
  std::ranges::transform(characters, characters.begin(), windows_1252_character);
  return text::from_chars(characters);
}

}  // namespace plivet::mime
