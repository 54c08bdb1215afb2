#pragma once

#include "platform/platform.hpp"

// The window shows only Plivet's own pages: other addresses go to the user's default programs, or nowhere.
namespace plivet::desktop {

// Whether the window may load the address. One that it may not is opened outside.
bool navigation_filter(platform::Opener& opener, const std::string& url);

// Opens web and mail addresses, ignores any other, and never fails.
void open_external(platform::Opener& opener, const std::string& url);

// What the page asks for by name: telephone numbers too, and a refusal is reported.
void open_for_page(platform::Opener& opener, const std::string& url);

}  // namespace plivet::desktop
