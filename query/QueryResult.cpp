/*
 * Turns the column records and row images of a finished run into columns and rows that are looked
 * up by index. The constructor does all the work: it builds the columns, then walks the images
 * once to find where each row begins, and the lookups afterwards just index the two vectors. Rows
 * point into the pieces held here, so neither may change once the constructor is done.
 */
#include "query/QueryResult.h"

#include <cstring>
#include <utility>

#include "storage/DateTimeTexts.h"

CQueryResult::CQueryResult(std::vector<BYTE> records, CImageLayout layout, std::vector<CImageArea> pieces)
    : m_records(std::move(records)),
      m_layout(std::move(layout)),
      m_pieces(std::move(pieces)),
      m_dateTexts(std::make_unique<CDateTimeTexts>())
{
    // Whole records count, a shorter rest is ignored: 200 bytes make 2 columns.
    const size_t columnCount = m_records.size() / COLUMN_RECORD_SIZE;
    // A column the layout lacks keeps nothing: its cells read as empty.
    while (m_layout.GetColumnCount() < columnCount)
        m_layout.AddColumn(CImageLayout::EMPTY, 0, 0);
    m_columns.reserve(columnCount);
    for (size_t i = 0; i < columnCount; ++i)
        m_columns.emplace_back(*this, m_records.data() + i * COLUMN_RECORD_SIZE, m_layout.GetColumn(i));
    m_submitDateColumn = FindColumn("SUB_DATE/TIME");
    m_receiveDateColumn = FindColumn("RECV_DATE/TIME");

    // Counted first, so the rows' vector is allocated once at its full size.
    size_t rowCount = 0;
    for (const CImageArea& piece : m_pieces)
        rowCount += piece.GetImageCount();
    m_rows.reserve(rowCount);
    for (const CImageArea& piece : m_pieces) {
        const BYTE* image = piece.GetData();
        for (size_t i = 0; i < piece.GetImageCount(); ++i) {
            m_rows.emplace_back(this, image);
            // Images may differ in size, so the next row is found by stepping over this one.
            image += m_layout.GetImageSize(image);
        }
    }
}

// Defined here because the header just declares CDateTimeTexts, and deleting it needs the full
// type.
CQueryResult::~CQueryResult() = default;

const CResultColumn* CQueryResult::GetColumn(int index) const
{
    if (index < 0 || index >= GetColumnCount())
        return nullptr;
    return &m_columns[index];
}

const CResultRow* CQueryResult::GetRow(int index) const
{
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    return &m_rows[index];
}

int CQueryResult::FindColumn(const char* name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (strcmp(m_columns[i].GetName(), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

size_t CQueryResult::GetBytes() const
{
    size_t bytes = m_records.size();
    for (const CImageArea& piece : m_pieces)
        bytes += piece.GetSize();
    return bytes;
}
