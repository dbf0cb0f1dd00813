// 32-bit little-endian values inside file images and memory blocks, whatever the host's byte
// order.
#pragma once

#include "platform/Types.h"

inline DWORD ReadLittleEndian32(const BYTE* bytes)
{
    return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}

inline void WriteLittleEndian32(BYTE* bytes, DWORD value)
{
    bytes[0] = BYTE(value);
    bytes[1] = BYTE(value >> 8);
    bytes[2] = BYTE(value >> 16);
    bytes[3] = BYTE(value >> 24);
}
