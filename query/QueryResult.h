// The result of a query run: its column records (84 bytes each, as the query holds them but
// for the text length, which says what the column keeps) and one record image per row, laid
// out as CImageLayout says, in pieces that parts of the load filled, joined in record order.
// The result owns its column records, pieces and rows; it keeps one CResultColumn per column
// record and one CResultRow (two pointers) per image, all in two vectors; cells are views made
// on demand. Rows and columns are valid as long as the result. Its rows may be read from
// several threads at once.
#pragma once

#include <memory>
#include <vector>

#include "platform/Types.h"
#include "query/ImageArea.h"
#include "query/ImageLayout.h"
#include "query/ResultColumn.h"
#include "query/ResultRow.h"

class CDateTimeTexts;

class CQueryResult {
public:
    static constexpr DWORD COLUMN_RECORD_SIZE = 84;

    // records: the column records, one after another; layout: how the columns' cells lie in
    // the images, a column of it per record (columns it lacks keep nothing); pieces: the
    // images, piece by piece, in order. Throws std::bad_alloc when the memory for the rows
    // cannot be had.
    CQueryResult(std::vector<BYTE> records, CImageLayout layout, std::vector<CImageArea> pieces);
    ~CQueryResult();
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

    const CImageLayout& GetLayout() const { return m_layout; }
    // The bytes of the column records and the images (the rows' vector aside).
    size_t GetBytes() const;
    // The texts of the date cells, made once for each day and time of day met.
    CDateTimeTexts& GetDateTexts() const { return *m_dateTexts; }

private:
    std::vector<BYTE> m_records;
    CImageLayout m_layout;
    std::vector<CImageArea> m_pieces;
    std::vector<CResultColumn> m_columns;
    std::vector<CResultRow> m_rows;
    std::unique_ptr<CDateTimeTexts> m_dateTexts;
    int m_submitDateColumn = -1;
    int m_receiveDateColumn = -1;
};
