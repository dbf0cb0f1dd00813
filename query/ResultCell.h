// One cell of a result row: a view of one column's cell in a record image. Cells are made on
// demand by CResultRow and copied by value. A text that the image holds (a text column's, the
// status's) lies in the result and is valid as long as the result; the text of a logical or a
// date cell is made when it is first asked for and lives as long as the cell.
#pragma once

#include <cstddef>

#include "platform/Types.h"

class CResultColumn;

class CResultCell {
public:
    // The most characters a made text (a date's) holds, and its terminator.
    static constexpr size_t MADE_TEXT_SIZE = 256;

    CResultCell() = default;
    CResultCell(const CResultColumn* column, const BYTE* image) : m_column(column), m_image(image) {}
    // A copy makes its own text again when asked: a made text lives in the cell it was made in.
    CResultCell(const CResultCell& other) : m_column(other.m_column), m_image(other.m_image) {}
    CResultCell& operator=(const CResultCell& other)
    {
        m_column = other.m_column;
        m_image = other.m_image;
        m_text = nullptr;
        return *this;
    }

    // FALSE for the absent cell (a row without such a column).
    BOOL IsPresent() const { return m_column != nullptr; }
    // 0 text, 1 number, 2 logical, 3 date (as the column record holds it).
    int GetTypeCode() const;
    // The cell's 32-bit value: the number, 1/0 for a logical, seconds since 1970 for a date,
    // the status code for STATUS; 0 for an absent cell.
    DWORD GetValue() const;
    // The text: a date's in the user's locale ("" for an absent cell).
    const char* GetText() const;
    size_t GetTextLength() const;
    // The text the record list shows: a number cell formatted with "%u" into buffer (which
    // holds at least 12 bytes), every other cell its text.
    const char* GetDisplayText(char* buffer, size_t size) const;

private:
    void MakeText() const;

    const CResultColumn* m_column = nullptr;
    const BYTE* m_image = nullptr;
    mutable const char* m_text = nullptr;  // null until asked for
    mutable size_t m_length = 0;
    mutable char m_made[MADE_TEXT_SIZE];
};
