// The result of a query run, made from a result block:
//   0  magic number 1234567     4  total size of the block   8  offset of the column records (20)
//   12 number of record images  16 offset of the images (20 + 84 per column record)
//   then the column records (84 bytes each) and the record images, all of one size
//   (8 + the sum of the slot sizes): record number, table index, one slot per column.
// The block stays owned by the record set; the result keeps one CResultColumn per column record
// and one CResultRow (two pointers) per image, all in two vectors; cells are views made on
// demand. Rows and columns are valid as long as the result.
#pragma once

#include <vector>

#include "platform/Types.h"
#include "query/ResultColumn.h"
#include "query/ResultRow.h"

class CQueryResult {
public:
    static constexpr DWORD MAGIC = 1234567;
    static constexpr DWORD HEADER_SIZE = 20;
    static constexpr DWORD COLUMN_RECORD_SIZE = 84;
    static constexpr DWORD IMAGE_HEADER_SIZE = 8;

    // block/size: the whole result block. Images that the block does not hold whole (a header
    // that claims more than there is) are left out.
    CQueryResult(const BYTE* block, size_t size);
    CQueryResult(const CQueryResult&) = delete;
    CQueryResult& operator=(const CQueryResult&) = delete;

    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const CResultColumn* GetColumn(int index) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const CResultRow* GetRow(int index) const;
    // The index of the column named exactly name, or -1.
    int FindColumn(const char* name) const;
    int GetSubmitDateColumn() const { return m_submitDateColumn; }
    int GetReceiveDateColumn() const { return m_receiveDateColumn; }
    DWORD GetImageSize() const { return m_imageSize; }

private:
    std::vector<CResultColumn> m_columns;
    std::vector<CResultRow> m_rows;
    int m_submitDateColumn = -1;
    int m_receiveDateColumn = -1;
    DWORD m_imageSize = IMAGE_HEADER_SIZE;
};
