#pragma once

#include <fmt/core.h>

#include <initializer_list>
#include <string>

namespace plivet::test {

// Each part is its header lines, an empty line and its content.
inline std::string multipart(std::string_view subtype, std::initializer_list<std::string> parts) {
  std::string mail = fmt::format("Content-Type: multipart/{0}; boundary=\"={0}\"\r\n\r\n", subtype);
  for (const std::string& part : parts) mail += fmt::format("--={}\r\n{}\r\n", subtype, part);
  return mail + fmt::format("--={}--\r\n", subtype);
}

inline std::string part(std::string_view type_and_headers, std::string_view content) {
  return fmt::format("Content-Type: {}\r\n\r\n{}", type_and_headers, content);
}

}  // namespace plivet::test
