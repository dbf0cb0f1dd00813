// One column of a query result, read from a column record (84 bytes) of the result block, with
// the place of its slot inside every record image. Name and caption are kept terminated here, so
// a record whose name or caption fills its whole field is still read within its bounds.
#pragma once

#include <cstdint>

#include "platform/Types.h"

class CResultColumn {
public:
    // record: the 84-byte column record in the block; slotOffset/slotSize: where this column's
    // slot lies inside an image.
    CResultColumn(const BYTE* record, DWORD slotOffset, DWORD slotSize);

    int GetTypeCode() const { return m_record[0]; }
    BOOL IsShown() const { return m_record[1] != 0; }
    DWORD GetWidth() const;
    DWORD GetTextLength() const;
    const char* GetName() const { return m_name; }
    const char* GetCaption() const { return m_caption; }

    DWORD GetSlotOffset() const { return m_slotOffset; }
    DWORD GetSlotSize() const { return m_slotSize; }

    // The size of the slot a column of this text length takes: its 32-bit value, then room for
    // that many characters and their terminator, at least 24 bytes: max(text length + 5, 24).
    static uint64_t SlotSizeFor(DWORD textLength);

private:
    const BYTE* m_record;
    DWORD m_slotOffset;
    DWORD m_slotSize;
    char m_name[31];
    char m_caption[43];
};
