#pragma once

#include <string_view>

namespace plivet {

// Fails unless the holder of the key signed these bytes. Both files are minisign's own, as text.
void verify_minisign(std::string_view bytes, std::string_view signature_file,
                     std::string_view public_key_file);

}  // namespace plivet
