// One row of a query result: a view of one record image. Rows live in one vector of the result;
// cells are made from the image on demand, so a row costs two pointers.
#pragma once

#include "platform/Types.h"
#include "query/ResultCell.h"

class CQueryResult;

class CResultRow {
public:
    CResultRow(const CQueryResult* result, const BYTE* image) : m_result(result), m_image(image) {}

    // Record number in its table (counting from 0) and position of the table in the
    // definition's table list.
    DWORD GetRecordNumber() const;
    DWORD GetTableIndex() const;
    int GetCellCount() const;
    // Cell i (0 .. GetCellCount() - 1); an absent cell past the last column.
    CResultCell GetCell(int index) const;
    // The cells of the columns named exactly "SUB_DATE/TIME" and "RECV_DATE/TIME"; absent
    // (IsPresent FALSE) when the result has no such column.
    CResultCell GetSubmitDateCell() const;
    CResultCell GetReceiveDateCell() const;

    const CQueryResult* GetResult() const { return m_result; }
    // Where the row's image begins, for readers that fetch it ahead of use.
    const BYTE* GetImage() const { return m_image; }

private:
    const CQueryResult* m_result;
    const BYTE* m_image;
};
