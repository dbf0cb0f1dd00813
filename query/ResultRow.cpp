/*
 * Answers from the image pointer and the result's columns, so a row and the cells it hands out are
 * usable only while the result lives.
 */
#include "query/ResultRow.h"

#include "query/ImageLayout.h"
#include "query/QueryResult.h"

DWORD CResultRow::GetRecordNumber() const
{
    return CImageLayout::GetRecordNumber(m_image);
}

DWORD CResultRow::GetTableIndex() const
{
    return CImageLayout::GetTableIndex(m_image);
}

int CResultRow::GetCellCount() const
{
    return m_result->GetColumnCount();
}

CResultCell CResultRow::GetCell(int index) const
{
    const CResultColumn* column = m_result->GetColumn(index);
    // The absent cell still answers: type 0, value 0 and an empty text.
    if (!column)
        return CResultCell();
    return CResultCell(column, m_image);
}

CResultCell CResultRow::GetSubmitDateCell() const
{
    return GetCell(m_result->GetSubmitDateColumn());
}

CResultCell CResultRow::GetReceiveDateCell() const
{
    return GetCell(m_result->GetReceiveDateColumn());
}
