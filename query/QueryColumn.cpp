/*
 * Converts between the 84-byte column record and the column object, using one set of byte
 * positions for both directions. The record constructor copies everything out, so the object does
 * not depend on the record's bytes afterwards. Neither direction is told a size: the caller must
 * provide a whole record.
 */
#include "query/QueryColumn.h"

#include <algorithm>
#include <cstring>

#include "query/ByteOrder.h"

namespace {

constexpr size_t TYPE_POSITION = 0;
constexpr size_t SHOWN_POSITION = 1;
constexpr size_t WIDTH_POSITION = 4;
constexpr size_t NAME_POSITION = 12;
constexpr size_t CAPTION_POSITION = 42;

// The text before the first zero of a slot, or the whole slot.
std::string ReadSlot(const BYTE* slot, size_t slotSize)
{
    const void* zero = std::memchr(slot, 0, slotSize);
    size_t length = zero ? size_t(static_cast<const BYTE*>(zero) - slot) : slotSize;
    return std::string(reinterpret_cast<const char*>(slot), length);
}

std::string Cut(const char* text, size_t maxLength)
{
    if (!text) {
        return std::string();
    }
    // The search for the end stops at maxLength, so a longer text is cut there.
    return std::string(text, strnlen(text, maxLength));
}

}  // namespace

CQueryColumn::CQueryColumn(const BYTE* record)
    : m_typeCode(record[TYPE_POSITION]),
      m_shown(record[SHOWN_POSITION] != 0),
      m_width(ReadLittleEndian32(record + WIDTH_POSITION)),
      m_textLength(ReadLittleEndian32(record + TEXT_LENGTH_POSITION)),
      m_name(ReadSlot(record + NAME_POSITION, NAME_SLOT)),
      m_caption(ReadSlot(record + CAPTION_POSITION, CAPTION_SLOT))
{
}

CQueryColumn::CQueryColumn(BYTE typeCode, BOOL shown, DWORD width, DWORD textLength,
                           const char* name, const char* caption)
    : m_typeCode(typeCode),
      m_shown(shown ? TRUE : FALSE),
      m_width(width),
      m_textLength(textLength),
      m_name(Cut(name, NAME_LENGTH)),
      m_caption(Cut(caption, CAPTION_LENGTH))
{
}

void CQueryColumn::ToRecord(BYTE* record) const
{
    // Clearing first supplies the two unused bytes and the zeros behind both texts, which nothing
    // below writes.
    std::memset(record, 0, RECORD_SIZE);
    record[TYPE_POSITION] = m_typeCode;
    record[SHOWN_POSITION] = m_shown ? 1 : 0;
    WriteLittleEndian32(record + WIDTH_POSITION, m_width);
    WriteLittleEndian32(record + TEXT_LENGTH_POSITION, m_textLength);
    // The limit matters for a name read from a full slot: of 30 characters 28 are written, leaving
    // two zeros to end it.
    std::memcpy(record + NAME_POSITION, m_name.data(), std::min(m_name.size(), NAME_LENGTH));
    std::memcpy(record + CAPTION_POSITION, m_caption.data(),
                std::min(m_caption.size(), CAPTION_LENGTH));
}
