#include "app/codemode/heap.hpp"

#include <malloc.h>

#include <utility>

namespace plivet::codemode {

Heap::~Heap() {
  for (Header* header = ring_.next; header != &ring_;) free(std::exchange(header, header->next));
}

void* Heap::resize(void* memory, std::size_t size) {
  Header* old = memory ? static_cast<Header*>(memory) - 1 : nullptr;
  if (old) unlink(old);
  if (size == 0) {
    free(old);
    return nullptr;
  }

  auto* resized = static_cast<Header*>(realloc(old, sizeof(Header) + size));
  if (!resized) {
    if (old) link(old);
    return nullptr;
  }
  link(resized);
  return resized + 1;
}

std::size_t Heap::size_of(const void* memory) {
  if (!memory) return 0;
  return malloc_usable_size(static_cast<Header*>(const_cast<void*>(memory)) - 1) - sizeof(Header);
}

void Heap::link(Header* header) {
  *header = {&ring_, ring_.next};
  ring_.next->previous = header;
  ring_.next = header;
  used_ += malloc_usable_size(header);
}

void Heap::unlink(Header* header) {
  header->previous->next = header->next;
  header->next->previous = header->previous;
  used_ -= malloc_usable_size(header);
}

}  // namespace plivet::codemode
