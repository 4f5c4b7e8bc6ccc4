#include "platform/memory.h"

#include <cstdlib>  // says which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  // Also the free pages between blocks still in use, in every thread's heap.
  malloc_trim(0);
#endif
}
