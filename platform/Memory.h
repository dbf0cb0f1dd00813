// Memory services beyond the allocator.
#pragma once

#include <cstddef>

namespace Platform {

// Asks the system to back the whole pages of data .. data + size with large pages where it
// offers them (transparent huge pages), so that a large block walked in any order costs
// fewer translation misses. Only advice: nothing changes where it is not offered.
void AdviseLargePages(void* data, size_t size);

}  // namespace Platform
