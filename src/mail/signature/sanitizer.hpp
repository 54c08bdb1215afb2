#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plivet::signature {

// Whether pictures that load from the web stay: a signature keeps only those it carries, since nothing shows
// the others to the user who writes it, and the mail would send them unseen.
enum class RemotePictures { kept, dropped };

// Keeps only the tags, attributes and address schemes that mail needs. In the answer every attribute is
// written ` name="value"`, and outside a style element "<" and ">" only ever delimit tags. Markup that would
// take too much time or memory comes back as its escaped text.
std::string sanitize_html(std::string_view html, RemotePictures remote_pictures = RemotePictures::kept);

// The address that a page loads from the web, written in full, or nothing if the page does not load it from
// the web. It does for one with an http scheme, and for one that it reads as naming another host:
// "\\cdn.example\a.png", "https:\\cdn.example/a.png" and "HTTP:cdn.example/a.png" all load from cdn.example.
std::optional<std::string> web_address(std::string_view address);

bool is_remote_address(std::string_view address);

}  // namespace plivet::signature
