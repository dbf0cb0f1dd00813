// Eight bytes of a text or record read as one word, for scanning them eight at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The eight bytes at bytes as one word, the first byte in the lowest bits.
inline uint64_t LoadByteWord(const void* bytes)
{
    uint64_t word;
    memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}
