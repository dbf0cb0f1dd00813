#include "platform/Memory.h"

#include <cstdint>
#include <cstring>

#include "platform/win32/Win32Api.h"

namespace Platform {

namespace {

size_t PageSize()
{
    static const size_t page = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<size_t>(info.dwPageSize);
    }();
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
    return VirtualAlloc(nullptr, whole, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void* ResizePages(void* block, size_t size, size_t newSize)
{
    if (!block)
        return AllocatePages(newSize);
    const size_t whole = WholePages(size);
    const size_t newWhole = WholePages(newSize);
    if (newWhole == 0)
        return nullptr;
    if (newWhole == whole)
        return block;
    if (newWhole < whole) {
        // The tail's pages go back to the system; the reservation is released whole by
        // FreePages, so the block keeps its address.
        VirtualFree(static_cast<char*>(block) + newWhole, whole - newWhole, MEM_DECOMMIT);
        return block;
    }
    // Windows cannot move pages to a larger reservation, so growing copies the contents into a
    // new block.
    void* grown = VirtualAlloc(nullptr, newWhole, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!grown)
        return nullptr;
    memcpy(grown, block, whole);
    VirtualFree(block, 0, MEM_RELEASE);
    return grown;
}

void FreePages(void* block, size_t)
{
    if (block)
        VirtualFree(block, 0, MEM_RELEASE);
}

void AdviseLargePages(void* data, size_t size)
{
    // Windows gives large pages only at allocation (MEM_LARGE_PAGES), to holders of the lock
    // memory privilege, never as advice for pages already there: nothing to ask for.
    (void)data;
    (void)size;
}

}  // namespace Platform
