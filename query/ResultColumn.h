// One column of a query result: its column record (84 bytes, held by the result) and how its
// cells lie in the result's images. Name and caption are kept terminated here, so a record
// whose name or caption fills its whole field is still read within its bounds.
#pragma once

#include "platform/Types.h"
#include "query/ImageLayout.h"

class CQueryResult;

class CResultColumn {
public:
    // record: the column's 84-byte record; cells: its column of the result's layout.
    CResultColumn(const CQueryResult& result, const BYTE* record, const CImageLayout::CColumn& cells);

    int GetTypeCode() const { return m_record[0]; }
    BOOL IsShown() const { return m_record[1] != 0; }
    DWORD GetWidth() const;
    DWORD GetTextLength() const;
    const char* GetName() const { return m_name; }
    const char* GetCaption() const { return m_caption; }
    // The most characters a text of the column's cells holds.
    DWORD GetKeptLength() const { return m_cells.keptLength; }

    const CQueryResult& GetResult() const { return *m_result; }
    const CImageLayout::CColumn& GetCells() const { return m_cells; }

private:
    const CQueryResult* m_result;
    const BYTE* m_record;
    CImageLayout::CColumn m_cells;
    char m_name[31];
    char m_caption[43];
};
