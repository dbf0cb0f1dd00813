/*
 * Decodes a slot in place in the result block, formatting only numbers into the caller's buffer.
 */
#include "query/ResultCell.h"

#include <cstdio>

#include "query/ByteOrder.h"

DWORD CResultCell::GetValue() const
{
    return m_slot ? ReadLittleEndian32(m_slot) : 0;
}

const char* CResultCell::GetText() const
{
    return m_slot ? reinterpret_cast<const char*>(m_slot + 4) : "";
}

const char* CResultCell::GetDisplayText(char* buffer, size_t size) const
{
    if (m_typeCode != 1 || !m_slot)
        return GetText();
    // At most ten digits and the terminator, as for 4294967295.
    snprintf(buffer, size, "%u", GetValue());
    return buffer;
}
