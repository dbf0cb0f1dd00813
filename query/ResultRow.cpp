/*
 * Makes cells from an image using the type and slot offset that the result's columns hold, so the
 * result must outlive its rows.
 */
#include "query/ResultRow.h"

#include "query/ByteOrder.h"
#include "query/QueryResult.h"

DWORD CResultRow::GetRecordNumber() const
{
    return ReadLittleEndian32(m_image);
}

DWORD CResultRow::GetTableIndex() const
{
    return ReadLittleEndian32(m_image + 4);
}

int CResultRow::GetCellCount() const
{
    return m_result->GetColumnCount();
}

CResultCell CResultRow::GetCell(int index) const
{
    const CResultColumn* column = m_result->GetColumn(index);
    if (!column)
        return CResultCell();
    // The offset counts from the image's start, so it already covers the eight bytes before the
    // first slot.
    return CResultCell(static_cast<BYTE>(column->GetTypeCode()), m_image + column->GetSlotOffset());
}

CResultCell CResultRow::GetSubmitDateCell() const
{
    // With no such column, GetCell must find no column at the index given here for the cell to be
    // absent.
    return GetCell(m_result->GetSubmitDateColumn());
}

CResultCell CResultRow::GetReceiveDateCell() const
{
    return GetCell(m_result->GetReceiveDateColumn());
}
