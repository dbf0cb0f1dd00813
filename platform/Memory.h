// Memory services beyond the allocator: blocks of whole pages for areas that grow large, and
// the advice that they be backed by large pages.
#pragma once

#include <cstddef>

namespace Platform {

// A zero-filled block of size bytes (rounded up to whole pages) straight from the system;
// null when the memory cannot be had.
void* AllocatePages(size_t size);
// Grows or shrinks a block from AllocatePages to newSize bytes, keeping its contents (and
// zero-filling what it gains). Where the system can move pages (Linux), they are moved, never
// their bytes copied; Windows copies them when the block grows. Null, with the block
// unchanged, when the memory cannot be had.
void* ResizePages(void* block, size_t size, size_t newSize);
// Gives back a block of size bytes from AllocatePages or ResizePages; null does nothing.
void FreePages(void* block, size_t size);

// Asks the system to back the whole pages of data .. data + size with large pages where it
// offers them (transparent huge pages), so that a large block walked in any order costs
// fewer translation misses. Only advice: nothing changes where it is not offered.
void AdviseLargePages(void* data, size_t size);

}  // namespace Platform
