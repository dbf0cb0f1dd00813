// One cell of a result row: a view of one column slot of a record image in the result block.
// Cells are made on demand by CResultRow and copied by value; they refer into the block and are
// valid as long as the result that made them.
#pragma once

#include <cstddef>

#include "platform/Types.h"

class CResultCell {
public:
    CResultCell() = default;
    // slot: the column's slot in an image (32-bit value, then a zero-terminated text filling
    // the rest).
    CResultCell(BYTE typeCode, const BYTE* slot) : m_slot(slot), m_typeCode(typeCode) {}

    // FALSE for the absent cell (a row without such a column).
    BOOL IsPresent() const { return m_slot != nullptr; }
    // 0 text, 1 number, 2 logical, 3 date (as the column record holds it).
    int GetTypeCode() const { return m_typeCode; }
    // The slot's 32-bit value: the number, 1/0 for a logical, seconds since 1970 for a date,
    // the status code for STATUS; 0 for an absent cell.
    DWORD GetValue() const;
    // The stored text ("" for an absent cell).
    const char* GetText() const;
    // The text the record list shows: a number cell formatted with "%u" into buffer (which
    // holds at least 12 bytes), every other cell its stored text.
    const char* GetDisplayText(char* buffer, size_t size) const;

private:
    const BYTE* m_slot = nullptr;
    BYTE m_typeCode = 0;
};
