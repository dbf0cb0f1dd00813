/*
 * Shrinks a range inward to whole pages and passes what remains to madvise as a huge-page hint,
 * ignoring its result.
 */
#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace Platform {

void AdviseLargePages(void* data, size_t size)
{
#ifdef MADV_HUGEPAGE
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, address 5000 rounds up to 8192.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace Platform
