#pragma once

#include <malloc.h>

namespace plivet {

// Gives back to the system the pages that freed memory left in the allocator's arenas, which it would
// otherwise keep for good. Under a sanitiser, whose allocator stands in for the system's, those arenas are
// never set up, and trimming them crashes.
inline void give_back_freed_memory() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  malloc_trim(0);
#endif
}

}  // namespace plivet
