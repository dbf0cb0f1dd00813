// Results made in memory, cell by cell, for the sort and row-store tests: any value and any text
// in any cell, without a table behind it (every column keeps a value and a text).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "query/ByteOrder.h"
#include "query/ImageArea.h"
#include "query/ImageLayout.h"
#include "query/QueryResult.h"

class CResultBlockBuilder {
public:
    struct CCellValue {
        DWORD value;
        std::string text;
    };

    // Every column's text length: 30 unless given.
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
        std::vector<BYTE> records(CQueryResult::COLUMN_RECORD_SIZE * m_columns.size(), 0);
        CImageLayout layout;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            BYTE* record = records.data() + CQueryResult::COLUMN_RECORD_SIZE * i;
            record[0] = m_columns[i].type;
            record[1] = m_columns[i].shown;
            WriteLittleEndian32(record + 4, m_columns[i].width);
            WriteLittleEndian32(record + 8, m_textLength);
            memcpy(record + 12, m_columns[i].name.c_str(), std::min<size_t>(m_columns[i].name.size(), 30));
            memcpy(record + 42, m_columns[i].name.c_str(), std::min<size_t>(m_columns[i].name.size(), 42));
            layout.AddColumn(CImageLayout::CODED, m_textLength, m_textLength);
        }
        CImageArea area;
        for (const CRowSpec& row : m_rows) {
            BYTE* image = area.Reserve(static_cast<size_t>(layout.GetLargestSize()), SIZE_MAX);
            CImageLayout::CWriter writer(layout, image, row.record, 0);
            for (size_t c = 0; c < m_columns.size(); ++c) {
                const CCellValue cell = c < row.cells.size() ? row.cells[c] : CCellValue{0, ""};
                const size_t length = std::min<size_t>(cell.text.size(), m_textLength);
                memcpy(writer.GetTextPlace(), cell.text.data(), length);
                writer.PutCoded(layout.GetColumn(c), cell.value, length);
            }
            area.Commit(writer.GetSize());
        }
        std::vector<CImageArea> pieces;
        pieces.push_back(std::move(area));
        return std::make_unique<CQueryResult>(std::move(records), std::move(layout), std::move(pieces));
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
};
