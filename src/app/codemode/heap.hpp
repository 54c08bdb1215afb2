#pragma once

#include <cstddef>

namespace plivet::codemode {

// Memory that is counted, and that is all given back at once, whatever state its user was left in.
class Heap {
 public:
  Heap() = default;
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  ~Heap();

  // As realloc does: null memory is a new block, a size of zero frees one, and a failure answers null.
  void* resize(void* memory, std::size_t size);

  // The bytes in use, bookkeeping included.
  std::size_t used() const { return used_; }
  // The room in a block; none in a null one.
  static std::size_t size_of(const void* memory);

 private:
  // Comes before each block, and keeps it in a ring.
  struct Header {
    Header* previous;
    Header* next;
  };

  void link(Header* header);
  void unlink(Header* header);

  Header ring_{&ring_, &ring_};
  std::size_t used_ = 0;
};

}  // namespace plivet::codemode
