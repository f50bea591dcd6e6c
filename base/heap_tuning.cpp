#include "base/heap_tuning.h"

#include <cstdlib>  // defines __GLIBC__ on the C library that has mallopt

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lark {

void KeepFreedHeapForReuse() {
#if defined(__GLIBC__)
  // The pad is what is kept after a trim and asked for on top of each growth; unlike a
  // higher trim threshold it leaves the heap's adaptive choice of mmap for large blocks on.
  mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}

}  // namespace lark
