/*
 * Turns a result block into columns and rows that can be looked up by index. The constructor
 * checks the header's offsets, adds up the slot sizes to place each column within an image, and
 * then makes a row for each whole image. Rows refer to this object and to the block's bytes, so
 * the block must outlive the result.
 */
#include "query/QueryResult.h"

#include <cstring>

#include "query/ByteOrder.h"

CQueryResult::CQueryResult(const BYTE* block, size_t size)
{
    if (!block || size < HEADER_SIZE)
        return;
    // Held in 64 bits so that the sums and products below cannot wrap.
    const uint64_t columnOffset = ReadLittleEndian32(block + 8);
    const uint64_t imageCount = ReadLittleEndian32(block + 12);
    const uint64_t imageOffset = ReadLittleEndian32(block + 16);
    if (columnOffset < HEADER_SIZE || imageOffset < columnOffset || imageOffset > size)
        return;

    // Columns whose slots no image could hold (a damaged text length) leave the block without
    // rows; their columns are still listed.
    const uint64_t columnCount = (imageOffset - columnOffset) / COLUMN_RECORD_SIZE;
    uint64_t imageSize = IMAGE_HEADER_SIZE;
    m_columns.reserve(columnCount);
    for (uint64_t i = 0; i < columnCount; ++i) {
        const BYTE* record = block + columnOffset + i * COLUMN_RECORD_SIZE;
        uint64_t slotSize = CResultColumn::SlotSizeFor(ReadLittleEndian32(record + 8));
        // The size sticks at the maximum once it would pass it. Normally it accumulates: slots of
        // 8 and 24 bytes start at 8 and 16 and make an image of 40.
        if (imageSize + slotSize > UINT32_MAX) {
            imageSize = UINT32_MAX;
            slotSize = 0;
        }
        m_columns.emplace_back(record, static_cast<DWORD>(imageSize), static_cast<DWORD>(slotSize));
        imageSize += slotSize;
    }
    m_imageSize = static_cast<DWORD>(imageSize);
    m_submitDateColumn = FindColumn("SUB_DATE/TIME");
    m_receiveDateColumn = FindColumn("RECV_DATE/TIME");

    uint64_t rowCount = imageSize >= UINT32_MAX ? 0 : (size - imageOffset) / imageSize;
    // The smaller count wins: 100 bytes of 40-byte images give two rows even if the header claims
    // five.
    if (imageCount < rowCount)
        rowCount = imageCount;
    m_rows.reserve(rowCount);
    for (uint64_t i = 0; i < rowCount; ++i)
        m_rows.emplace_back(this, block + imageOffset + i * imageSize);
}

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
