#include "platform/linux/system.hpp"

namespace plivet::platform {
namespace {

// The window's page inherits TZ, and its engine knows a zone by its name only: one given by its file would
// leave the page's times in another zone than the program's.
void name_zone_for_page() {
  auto tz = environment_variable("TZ");
  auto name = tz ? zone_of_tz(*tz) : std::nullopt;
  if (name && *name != *tz) setenv("TZ", name->c_str(), 1);
}

}  // namespace

System::System() {
  name_zone_for_page();
}

}  // namespace plivet::platform
