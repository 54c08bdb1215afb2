#pragma once

#include <span>

#include "platform/shell.hpp"

namespace plivet::desktop {

inline constexpr const char* own_scheme = "plivet";
inline constexpr const char* own_origin = "plivet://app";

struct EmbeddedFile {
  std::string_view key;  // its path in the built front end, from "/"
  std::string_view brotli;
};

// The web page that the window shows.
struct Frontend {
  std::span<const EmbeddedFile> files;
  // A content-policy source for each script file, separated by spaces.
  std::string_view script_hashes;
  // A development build names its development server instead.
  std::string_view origin = own_origin;

  // Decompressed at each call. Nothing if there is no such file or it is damaged.
  std::optional<std::string> file(std::string_view key) const;
  // What a request for this path gets: the start page, unless it names a file.
  platform::Resource serve(std::string_view path) const;
};

// Written by scripts/embed-frontend.mjs, and linked only into the programs that open a window.
extern const Frontend embedded_frontend;

}  // namespace plivet::desktop
