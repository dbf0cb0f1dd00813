// One column of a query: the in-memory form of an 84-byte column record of a query file.
//
// Record layout: type code (1 byte), shown flag (1), two zero bytes, width in pixels (LE32), text
// length (LE32), field name in a 30-byte slot, caption in a 42-byte slot, both zero-terminated
// and zero-filled. Names are kept to 28 characters and captions to 38: a descriptor made from
// fields cuts them, and so does ToRecord. A damaged record whose texts fill their slots without
// a zero reads as the whole slot, never beyond it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Types.h"

class CQueryColumn {
public:
    static constexpr size_t RECORD_SIZE = 84;
    static constexpr size_t NAME_LENGTH = 28;
    static constexpr size_t CAPTION_LENGTH = 38;
    static constexpr size_t NAME_SLOT = 30;
    static constexpr size_t CAPTION_SLOT = 42;
    // Where the text length stands in a record, and the largest one a sound file holds.
    static constexpr size_t TEXT_LENGTH_POSITION = 8;
    static constexpr DWORD MAX_TEXT_LENGTH = 65535;

    // Type codes of the record.
    enum : BYTE {
        TYPE_TEXT = 0,     // C
        TYPE_NUMBER = 1,   // N
        TYPE_LOGICAL = 2,  // L
        TYPE_DATE = 3,     // D, or T for a merged date/time field
    };

    // Reads RECORD_SIZE bytes. Name and caption end at their first zero byte or at the end of
    // their slot.
    explicit CQueryColumn(const BYTE* record);
    // Null texts count as empty.
    CQueryColumn(BYTE typeCode, BOOL shown, DWORD width, DWORD textLength, const char* name,
                 const char* caption);

    BYTE GetTypeCode() const { return m_typeCode; }
    BOOL IsShown() const { return m_shown; }
    DWORD GetWidth() const { return m_width; }
    DWORD GetTextLength() const { return m_textLength; }
    const char* GetName() const { return m_name.c_str(); }
    const char* GetCaption() const { return m_caption.c_str(); }

    void SetShown(BOOL shown) { m_shown = shown ? TRUE : FALSE; }
    void SetWidth(DWORD width) { m_width = width; }

    // Writes RECORD_SIZE bytes.
    void ToRecord(BYTE* record) const;

private:
    BYTE m_typeCode;
    BOOL m_shown;
    DWORD m_width;
    DWORD m_textLength;
    std::string m_name;
    std::string m_caption;
};
