#include "query/ResultColumn.h"

#include <cstring>

#include "query/ByteOrder.h"

CResultColumn::CResultColumn(const BYTE* record, DWORD slotOffset, DWORD slotSize)
    : m_record(record), m_slotOffset(slotOffset), m_slotSize(slotSize)
{
    memcpy(m_name, record + 12, 30);
    m_name[30] = '\0';
    memcpy(m_caption, record + 42, 42);
    m_caption[42] = '\0';
}

DWORD CResultColumn::GetWidth() const
{
    return ReadLittleEndian32(m_record + 4);
}

DWORD CResultColumn::GetTextLength() const
{
    return ReadLittleEndian32(m_record + 8);
}

uint64_t CResultColumn::SlotSizeFor(DWORD textLength)
{
    return textLength > 19 ? uint64_t(textLength) + 5 : 24;
}
