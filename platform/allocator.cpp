#include "platform/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keep_freed_memory() {
#if defined(__GLIBC__)
    constexpr int TOP_PAD = 16 << 20;          // an arena grows by at least this much
    constexpr int TRIM_THRESHOLD = 256 << 20;  // and keeps up to this much free at its top
    constexpr int MMAP_THRESHOLD = 16 << 20;   // blocks below this come from the arenas, not mmap
    mallopt(M_TOP_PAD, TOP_PAD);
    mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
    mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
#endif
}

}  // namespace platform
