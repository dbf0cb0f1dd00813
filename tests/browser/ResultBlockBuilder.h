// Result blocks made in memory, cell by cell, for the sort and row-store tests: any value in any
// slot, without a table behind it.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "query/ByteOrder.h"
#include "query/QueryResult.h"

class CResultBlockBuilder {
public:
    struct CCellValue {
        DWORD value;
        std::string text;
    };

    // Every column's text length: 30 (35-byte slots) unless given.
    explicit CResultBlockBuilder(DWORD textLength = 30) : m_textLength(textLength) {}

    // A column of type code type.
    void AddColumn(BYTE type, const char* name, BYTE shown = 1, DWORD width = 100)
    {
        m_columns.push_back({type, shown, width, name});
    }
    // One image: record number, then one cell per column.
    void AddRow(DWORD record, std::vector<CCellValue> cells) { m_rows.push_back({record, std::move(cells)}); }

    std::unique_ptr<CQueryResult> Build()
    {
        const DWORD kTextLength = m_textLength;
        const DWORD slot = static_cast<DWORD>(CResultColumn::SlotSizeFor(kTextLength));
        const DWORD imageSize = CQueryResult::IMAGE_HEADER_SIZE + slot * static_cast<DWORD>(m_columns.size());
        const DWORD imageOffset = CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * static_cast<DWORD>(m_columns.size());
        m_block.assign(imageOffset + imageSize * m_rows.size(), 0);
        BYTE* block = m_block.data();
        WriteLittleEndian32(block, CQueryResult::MAGIC);
        WriteLittleEndian32(block + 4, static_cast<DWORD>(m_block.size()));
        WriteLittleEndian32(block + 8, CQueryResult::HEADER_SIZE);
        WriteLittleEndian32(block + 12, static_cast<DWORD>(m_rows.size()));
        WriteLittleEndian32(block + 16, imageOffset);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            BYTE* record = block + CQueryResult::HEADER_SIZE + CQueryResult::COLUMN_RECORD_SIZE * i;
            record[0] = m_columns[i].type;
            record[1] = m_columns[i].shown;
            WriteLittleEndian32(record + 4, m_columns[i].width);
            WriteLittleEndian32(record + 8, kTextLength);
            memcpy(record + 12, m_columns[i].name.c_str(), std::min<size_t>(m_columns[i].name.size(), 30));
            memcpy(record + 42, m_columns[i].name.c_str(), std::min<size_t>(m_columns[i].name.size(), 42));
        }
        for (size_t r = 0; r < m_rows.size(); ++r) {
            BYTE* image = block + imageOffset + imageSize * r;
            WriteLittleEndian32(image, m_rows[r].record);
            for (size_t c = 0; c < m_rows[r].cells.size() && c < m_columns.size(); ++c) {
                BYTE* cell = image + CQueryResult::IMAGE_HEADER_SIZE + slot * c;
                WriteLittleEndian32(cell, m_rows[r].cells[c].value);
                memcpy(cell + 4, m_rows[r].cells[c].text.c_str(), std::min<size_t>(m_rows[r].cells[c].text.size(), slot - 5));
            }
        }
        return std::make_unique<CQueryResult>(block, m_block.size());
    }

private:
    struct CColumnSpec {
        BYTE type;
        BYTE shown;
        DWORD width;
        std::string name;
    };
    struct CRowSpec {
        DWORD record;
        std::vector<CCellValue> cells;
    };
    DWORD m_textLength;
    std::vector<CColumnSpec> m_columns;
    std::vector<CRowSpec> m_rows;
    std::vector<BYTE> m_block;
};
