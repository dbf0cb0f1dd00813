// How the rows of a query result lie in memory: one image per row, each as long as the texts it
// holds. Every reader goes through the result's rows and cells (CResultRow, CResultCell), which
// read the images through this class; only the record set's filling writes them.
//
// The bytes of one image:
//
//   offset  width    what
//   0       4        record number in its table, little-endian
//   4       4        table index: the table's place in the definition's list, little-endian
//   8       ...      each column's fixed part, in column order, as wide as its encoding says:
//                      EMPTY    0        nothing behind the column: value 0, text ""
//                      TEXT     1 or 2   the length of its text (2 bytes where the column keeps
//                                        more than 255 characters); value 0
//                      CODED    4 + 1|2  the value, then the length of its text (the status: its
//                                        code and its text)
//                      NUMBER   4        the value; text ""
//                      LOGICAL  1        0 no field (value 0, text ""), 1 false ("F", value 0),
//                                        2 true ("T", value 1)
//                      DATE     5        the date and time as the field gave them, packed
//                                        (below), all zero for none; the value and the text are
//                                        made from them when they are read
//   F       ...      the texts of the TEXT and CODED columns, in column order: each its length's
//                    bytes, then a zero
//
// F, the size of the fixed parts, is the same for every image of a result; an image ends after
// its last text, and the next image of its piece begins there. Nothing is padded, aligned or
// cleared beyond what is written: a kept row takes its record number, table index, fixed parts
// and the texts it has. All values are unaligned little-endian.
//
// A packed date, 5 bytes read as one little-endian number: bits 0-11 the year, 12-15 the month,
// 16-20 the day, 21-26 the hour, 27-32 the minute, 33-38 the second. A date field reads at most
// year 2099, month 12, day 31 and 59 for each part of the time, and a date that it reads has a
// year, a month and a day, so all zero stands for no date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Types.h"

class CImageLayout {
public:
    enum Encoding : BYTE { EMPTY, TEXT, CODED, NUMBER, LOGICAL, DATE };

    static constexpr DWORD HEADER_SIZE = 8;
    static constexpr DWORD VALUE_SIZE = 4;
    static constexpr DWORD DATE_SIZE = 5;
    // Logical states.
    static constexpr BYTE NO_LOGICAL = 0;
    static constexpr BYTE LOGICAL_FALSE = 1;
    static constexpr BYTE LOGICAL_TRUE = 2;

    // One column's cells: their encoding, the most characters a text of theirs holds, the
    // column's own text length (a date's text is made as if for that many characters, then cut
    // to the kept ones), and where the layout puts them.
    struct CColumn {
        Encoding encoding = EMPTY;
        DWORD keptLength = 0;
        DWORD textLength = 0;
        DWORD offset = 0;       // of the fixed part in the image
        BYTE lengthBytes = 0;   // TEXT, CODED: the width of the text's length
        int text = -1;          // TEXT, CODED: the place of its text among the image's texts
    };

    // Appends a column; its fixed part goes after those of the columns before it.
    void AddColumn(Encoding encoding, DWORD keptLength, DWORD textLength);
    size_t GetColumnCount() const { return m_columns.size(); }
    const CColumn& GetColumn(size_t index) const { return m_columns[index]; }
    // F: where the texts begin.
    DWORD GetFixedSize() const { return m_fixedSize; }
    // The most bytes one image can take: every text as long as its column keeps.
    uint64_t GetLargestSize() const { return m_largestSize; }

    // Reading an image.
    static DWORD GetRecordNumber(const BYTE* image);
    static DWORD GetTableIndex(const BYTE* image);
    size_t GetImageSize(const BYTE* image) const;
    // TEXT and CODED: the stored text and its length; "" for the other encodings.
    const char* GetText(const BYTE* image, const CColumn& column, size_t& length) const;
    // CODED and NUMBER: the stored value; LOGICAL: 1 for true; 0 for the others (a date's
    // value is made from its date).
    static DWORD GetValue(const BYTE* image, const CColumn& column);
    static BYTE GetLogical(const BYTE* image, const CColumn& column);
    // DATE: the date as the field gave it; FALSE (all zero) for none.
    static BOOL GetDate(const BYTE* image, const CColumn& column, SYSTEMTIME& date);

    // Writes one image at a place with room for GetLargestSize() bytes: the header at once, then
    // each column's cell, the columns in order. GetSize() is the image's size once all are put.
    class CWriter {
    public:
        CWriter(const CImageLayout& layout, BYTE* image, DWORD record, DWORD table);
        // Where the next text goes, with room for its column's kept length and a zero: a text
        // may be written there in place, then put with its length.
        char* GetTextPlace() const { return reinterpret_cast<char*>(m_text); }
        // TEXT: length bytes of text at GetTextPlace() (cut to the kept length); CODED: the
        // same with the value.
        void PutText(const CColumn& column, size_t length);
        void PutCoded(const CColumn& column, DWORD value, size_t length);
        void PutNumber(const CColumn& column, DWORD value);
        void PutLogical(const CColumn& column, BYTE state);
        // DATE; null for none.
        void PutDate(const CColumn& column, const SYSTEMTIME* date);
        size_t GetSize() const { return static_cast<size_t>(m_text - m_image); }

    private:
        BYTE* m_image;
        BYTE* m_text;
    };

private:
    std::vector<CColumn> m_columns;
    // Where each text's length lies, by the text's place.
    std::vector<DWORD> m_lengthOffsets;
    std::vector<BYTE> m_lengthBytes;
    DWORD m_fixedSize = HEADER_SIZE;
    uint64_t m_largestSize = HEADER_SIZE;
};
