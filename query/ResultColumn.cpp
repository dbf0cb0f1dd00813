/*
 * Reads width and text length from the record on each call, while name and caption are copied at
 * construction; the record must therefore outlive the column.
 */
#include "query/ResultColumn.h"

#include <cstring>

#include "query/ByteOrder.h"

CResultColumn::CResultColumn(const CQueryResult& result, const BYTE* record, const CImageLayout::CColumn& cells)
    : m_result(&result), m_record(record), m_cells(cells)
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
