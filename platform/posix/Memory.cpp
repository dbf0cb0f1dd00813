#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Platform {

namespace {

size_t PageSize()
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// size rounded up to whole pages, at least one; 0 when that overflows.
size_t WholePages(size_t size)
{
    const size_t page = PageSize();
    if (size > SIZE_MAX - page)
        return 0;
    return size == 0 ? page : (size + page - 1) / page * page;
}

}  // namespace

void* AllocatePages(size_t size)
{
    const size_t whole = WholePages(size);
    if (whole == 0)
        return nullptr;
    void* block = mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void* ResizePages(void* block, size_t size, size_t newSize)
{
    if (!block)
        return AllocatePages(newSize);
    const size_t whole = WholePages(newSize);
    if (whole == 0)
        return nullptr;
#ifdef __SANITIZE_THREAD__
    // ThreadSanitizer follows mmap and munmap but not mremap: pages that mremap moves keep the
    // history of what lay at their new place before, and the area another thread maps where
    // they were seems to race with it. Under it, pages move by copy.
    void* copy = AllocatePages(newSize);
    if (copy) {
        memcpy(copy, block, std::min(WholePages(size), whole));
        FreePages(block, size);
    }
    return copy;
#else
    void* moved = mremap(block, WholePages(size), whole, MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : moved;
#endif
}

void FreePages(void* block, size_t size)
{
    if (block)
        munmap(block, WholePages(size));
}

void AdviseLargePages(void* data, size_t size)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t page = PageSize();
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
