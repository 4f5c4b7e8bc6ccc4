#include "platform/memory.h"

#include <cstdlib>  // says which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Pictures of 128 x 1024 pixels and more; smaller blocks stay in the heap,
// where allocating them costs less.
constexpr int kLargeBlock = 512 * 1024;

}  // namespace

void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
  // A fixed threshold: glibc would otherwise raise it as large blocks are
  // freed, and keep the next ones in the heap.
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
