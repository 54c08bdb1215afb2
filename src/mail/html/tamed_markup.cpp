#include "mail/html/tamed_markup.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace plivet::html {
namespace {

constexpr std::string_view hazardous_elements[] = {"svg",    "math",    "template",
                                                   "select", "isindex", "frameset"};

// Private-use characters. A picture's number stands between two of its marks.
constexpr std::string_view element_mark = "\U000F8FF0";
constexpr std::string_view picture_mark = "\U000F8FF1";

// The mark also lands in what only looks like a tag, such as an SVG picture in an attribute.
std::string mark_hazardous_elements(std::string_view html) {
  std::string marked;
  marked.reserve(html.size());
  while (auto halves = text::split_first(html, "<")) {
    marked.append(halves->first).append("<");
    html = halves->second;
    const std::size_t name_start = html.starts_with('/') ? 1 : 0;
    for (std::string_view name : hazardous_elements) {
      if (!text::starts_with_ignore_ascii_case(html.substr(name_start), name)) continue;
      marked.append(html.substr(0, name_start + name.size())).append(element_mark);
      html.remove_prefix(name_start + name.size());
      break;
    }
  }
  return marked.append(html);
}

bool is_base64(char c) {
  return text::is_ascii_alphanumeric(c) || c == '+' || c == '/';
}

}  // namespace

TamedMarkup::TamedMarkup(std::string_view html) : text_(mark_hazardous_elements(set_pictures_aside(html))) {}

std::string TamedMarkup::set_pictures_aside(std::string_view html) {
  constexpr std::string_view opener = ";base64,";
  constexpr std::size_t smallest_worth_it = 4096;
  std::string rest;
  while (auto halves = text::split_first(html, opener)) {
    rest.append(halves->first).append(opener);
    html = halves->second;
    const std::string_view picture(html.begin(), std::ranges::find_if_not(html, is_base64));
    if (picture.size() < smallest_worth_it) continue;
    rest.append(picture_mark).append(std::to_string(pictures_.size())).append(picture_mark);
    pictures_.push_back(picture);
    html.remove_prefix(picture.size());
  }
  return rest.append(html);
}

std::string TamedMarkup::restore(std::string_view parsed) {
  std::string restored;
  bool is_number = false;
  for (std::string_view piece : text::split(parsed, picture_mark)) {
    const auto number = is_number ? text::parse_integer<std::size_t>(piece) : std::nullopt;
    if (number && *number < pictures_.size()) {
      restored += std::exchange(pictures_[*number], "");
    } else {
      restored += text::replace_all(piece, element_mark, "");
    }
    is_number = !is_number;
  }
  // The parser turns a character reference too large for an int into one arbitrary byte.
  return text::to_valid_utf8(restored);
}

bool TamedMarkup::opens_template(std::string_view tag) {
  return text::starts_with_ignore_ascii_case(tag, std::string("<template").append(element_mark));
}

}  // namespace plivet::html
