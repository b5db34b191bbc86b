#include "platform/system/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::system {

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Blocks up to 32 MiB (glibc's largest threshold: a window's picture at 4K and a ratio of 1)
    // come from the heap, and up to 64 MiB freed at its top stays mapped.
    constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
    constexpr int kKeptAtTop = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
#endif
}

} // namespace platform::system
