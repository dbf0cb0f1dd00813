/*
 * Places the columns in an image and reads and writes the images by that plan. AddColumn works out
 * offsets and sizes that hold for all images of the layout, so the columns must be complete before
 * the first image is written. Fixed parts are reached directly by offset, while a text is found by
 * adding up the lengths of the texts before it. CWriter therefore has to put the columns in the
 * order in which they were added, or the lengths and texts no longer match.
 */
#include "query/ImageLayout.h"

#include <algorithm>
#include <cstring>

#include "query/ByteOrder.h"

namespace {

DWORD ReadLength(const BYTE* bytes, BYTE width)
{
    return width == 1 ? bytes[0] : DWORD(bytes[0]) | DWORD(bytes[1]) << 8;
}

void WriteLength(BYTE* bytes, BYTE width, size_t length)
{
    bytes[0] = BYTE(length);
    if (width == 2)
        bytes[1] = BYTE(length >> 8);
}

}  // namespace

// For example, a TEXT column keeping 20 characters, added first, gets offset 8 and one length
// byte: the fixed size becomes 9 and the largest size 30. A CODED column keeping 300 then gets
// offset 9 and two length bytes at 13, after its value, which makes the fixed size 15 and the
// largest size 337.
void CImageLayout::AddColumn(Encoding encoding, DWORD keptLength, DWORD textLength)
{
    CColumn column;
    column.encoding = encoding;
    column.keptLength = keptLength;
    column.textLength = textLength;
    column.offset = m_fixedSize;
    DWORD fixed = 0;
    switch (encoding) {
    case EMPTY:
        break;
    case TEXT:
    case CODED:
        // A text longer than 65535 characters is kept to them: no field gives more than 255.
        column.keptLength = std::min<DWORD>(keptLength, 65535);
        column.lengthBytes = column.keptLength > 255 ? 2 : 1;
        // Taken before the push below, so it is the index of this column's own entries in both
        // length vectors.
        column.text = static_cast<int>(m_lengthOffsets.size());
        fixed = (encoding == CODED ? VALUE_SIZE : 0) + column.lengthBytes;
        m_lengthOffsets.push_back(m_fixedSize + fixed - column.lengthBytes);
        m_lengthBytes.push_back(column.lengthBytes);
        // The extra byte is the zero behind the text.
        m_largestSize += column.keptLength + 1;
        break;
    case NUMBER:
        fixed = VALUE_SIZE;
        break;
    case LOGICAL:
        fixed = 1;
        break;
    case DATE:
        fixed = DATE_SIZE;
        break;
    }
    m_fixedSize += fixed;
    m_largestSize += fixed;
    m_columns.push_back(column);
}

DWORD CImageLayout::GetRecordNumber(const BYTE* image)
{
    return ReadLittleEndian32(image);
}

DWORD CImageLayout::GetTableIndex(const BYTE* image)
{
    return ReadLittleEndian32(image + 4);
}

size_t CImageLayout::GetImageSize(const BYTE* image) const
{
    // The number of texts is added for the zero that ends each of them: with a fixed size of 15
    // and texts of 5 and 10 characters, the image takes 15 + 2 + 15 = 32 bytes.
    size_t size = m_fixedSize + m_lengthOffsets.size();
    for (size_t i = 0; i < m_lengthOffsets.size(); ++i)
        size += ReadLength(image + m_lengthOffsets[i], m_lengthBytes[i]);
    return size;
}

// The pointer returned for a stored text leads into the image itself, so it holds only as long as
// the image stays in place. With a fixed size of 15 and a first text of 5 characters, the second
// begins at 15 + 5 + 1 = 21.
const char* CImageLayout::GetText(const BYTE* image, const CColumn& column, size_t& length) const
{
    if (column.text < 0) {
        length = 0;
        return "";
    }
    // The texts lie one after another behind the fixed parts: this one begins where those
    // before it end.
    size_t start = m_fixedSize;
    for (int i = 0; i < column.text; ++i)
        start += ReadLength(image + m_lengthOffsets[size_t(i)], m_lengthBytes[size_t(i)]) + 1;
    length = ReadLength(image + m_lengthOffsets[size_t(column.text)], column.lengthBytes);
    return reinterpret_cast<const char*>(image + start);
}

DWORD CImageLayout::GetValue(const BYTE* image, const CColumn& column)
{
    switch (column.encoding) {
    case CODED:
    case NUMBER:
        return ReadLittleEndian32(image + column.offset);
    case LOGICAL:
        return image[column.offset] == LOGICAL_TRUE ? 1 : 0;
    default:
        return 0;
    }
}

BYTE CImageLayout::GetLogical(const BYTE* image, const CColumn& column)
{
    return column.encoding == LOGICAL ? image[column.offset] : NO_LOGICAL;
}

BOOL CImageLayout::GetDate(const BYTE* image, const CColumn& column, SYSTEMTIME& date)
{
    // Cleared first, so that both FALSE returns leave zeros; the weekday and the milliseconds are
    // not stored and stay 0 for a present date too.
    date = SYSTEMTIME{};
    if (column.encoding != DATE)
        return FALSE;
    const BYTE* packed = image + column.offset;
    uint64_t bits = 0;
    for (DWORD i = 0; i < DATE_SIZE; ++i)
        bits |= uint64_t(packed[i]) << (8 * i);
    if (bits == 0)
        return FALSE;
    date.wYear = WORD(bits & 0xFFF);
    date.wMonth = WORD(bits >> 12 & 0xF);
    date.wDay = WORD(bits >> 16 & 0x1F);
    date.wHour = WORD(bits >> 21 & 0x3F);
    date.wMinute = WORD(bits >> 27 & 0x3F);
    date.wSecond = WORD(bits >> 33 & 0x3F);
    return TRUE;
}

// The fixed parts are written by column offset, so only the place of the next text has to be
// remembered, starting right behind them.
CImageLayout::CWriter::CWriter(const CImageLayout& layout, BYTE* image, DWORD record, DWORD table)
    : m_image(image), m_text(image + layout.GetFixedSize())
{
    WriteLittleEndian32(image, record);
    WriteLittleEndian32(image + 4, table);
}

// Must be called for each TEXT and CODED column, even with length 0: it writes the length that
// readers add up, ends the text and moves the text place on.
void CImageLayout::CWriter::PutText(const CColumn& column, size_t length)
{
    // The cut also keeps the length within its width, since a one-byte length goes with at most
    // 255 kept characters.
    length = std::min<size_t>(length, column.keptLength);
    WriteLength(m_image + column.offset + (column.encoding == CODED ? VALUE_SIZE : 0), column.lengthBytes, length);
    m_text[length] = 0;
    m_text += length + 1;
}

void CImageLayout::CWriter::PutCoded(const CColumn& column, DWORD value, size_t length)
{
    WriteLittleEndian32(m_image + column.offset, value);
    PutText(column, length);
}

void CImageLayout::CWriter::PutNumber(const CColumn& column, DWORD value)
{
    WriteLittleEndian32(m_image + column.offset, value);
}

void CImageLayout::CWriter::PutLogical(const CColumn& column, BYTE state)
{
    m_image[column.offset] = state;
}

void CImageLayout::CWriter::PutDate(const CColumn& column, const SYSTEMTIME* date)
{
    uint64_t bits = 0;
    if (date) {
        // Each part is capped at what its bits hold, so that a larger number cannot spill into its
        // neighbour: an hour of 70 becomes 63. The 64-bit casts are needed because the minute and
        // the second reach beyond bit 31.
        bits = uint64_t(std::min<WORD>(date->wYear, 0xFFF)) | uint64_t(std::min<WORD>(date->wMonth, 0xF)) << 12 |
               uint64_t(std::min<WORD>(date->wDay, 0x1F)) << 16 | uint64_t(std::min<WORD>(date->wHour, 0x3F)) << 21 |
               uint64_t(std::min<WORD>(date->wMinute, 0x3F)) << 27 |
               uint64_t(std::min<WORD>(date->wSecond, 0x3F)) << 33;
    }
    BYTE* packed = m_image + column.offset;
    // The lowest byte goes first: 15 March 2024 at midnight is 0xF37E8 and is stored as E8 37 0F
    // 00 00.
    for (DWORD i = 0; i < DATE_SIZE; ++i)
        packed[i] = BYTE(bits >> (8 * i));
}
