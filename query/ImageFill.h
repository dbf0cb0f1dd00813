// The filling of record images for one scan of one table: what each column takes from which
// field of the table, decided once before the scan, and the image of each kept record written
// from the record as it lies in the scan's block.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/Types.h"
#include "query/ImageLayout.h"

class CQueryColumn;
class CQueueTable;
class CStatusTexts;

class CImageFill {
public:
    // columns: the record set's column list; layout: how their cells lie in the images (one
    // layout column per column).
    CImageFill(const CQueueTable& table, const std::vector<std::unique_ptr<CQueryColumn>>& columns,
               const CImageLayout& layout);

    // Writes the image of the table's current record at image, which has room for the layout's
    // largest image, and returns its size. status: the texts of the status column; null leaves
    // them empty.
    size_t Fill(const CQueueTable& table, DWORD tableIndex, CStatusTexts* status, BYTE* image) const;

private:
    // One column's part of an image: what to take from which field, how many characters the
    // column's text length keeps, and where the layout puts it.
    struct CSlotFill {
        enum Kind : BYTE { NOTHING, STATUS, TEXT, DATE_TEXT, NUMBER, LOGICAL, DATE };

        Kind kind;
        int field;
        int length;  // the column's text length: the most characters a text keeps
        const CImageLayout::CColumn* cells;
    };

    const CImageLayout& m_layout;
    std::vector<CSlotFill> m_fills;
};
