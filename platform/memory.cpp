#include "platform/memory.h"

#include <cstdlib>  // says which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Blocks of this size and more: a 1366 x 768 picture is 4.2 MB. Smaller
// ones stay in the heap, where a new picture reuses the pages an old one
// left instead of faulting in fresh ones.
constexpr int kLargeBlock = 4 * 1024 * 1024;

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
  // Also the free pages between blocks still in use, in every thread's heap.
  malloc_trim(0);
#endif
}
