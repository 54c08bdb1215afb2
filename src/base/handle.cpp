#include "base/handle.hpp"

#include <unistd.h>

namespace plivet {

void Descriptor::close() {
  if (number_ >= 0) ::close(std::exchange(number_, -1));
}

}  // namespace plivet
