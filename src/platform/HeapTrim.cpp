#include "platform/HeapTrim.h"

// Any C library header says whether the library is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {
// Blocks this large are mapped apart, whatever was freed before.
constexpr int kMapApartBytes = 128 * 1024;
// A freed top of the heap this large goes back to the system at once.
constexpr int kTrimTopBytes = 256 * 1024;
} // namespace

void KeepHeapCompact()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMapApartBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimTopBytes);
#endif
}

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform
