/*
 * Draws text and rules into a one-bit raster and turns such rasters into a multi-page TIFF held in
 * a string. DrawText and DrawRule take heights in standard lines, scale them to raster rows and
 * paint through SetBlock, which alone sets bits and does the clipping. BuildDocument appends a
 * packed strip, a directory and two resolution values for each page, then links the directory to
 * the one before it. WriteDocument has the complete bytes in memory before it creates the file.
 */
#include "tools/TiffPage.h"

#include <algorithm>
#include <cstring>

#include "platform/FileHandle.h"
#include "storage/KeepError.h"

namespace {

// 1728 / 8 = 216 with no remainder, so a row has no padding bits and starts on a byte boundary;
// drawing and packing both rely on that.
constexpr int kRowBytes = CTiffPage::kWidth / 8;

// The font: the characters " " to "_", seven rows of five pixels each, the leftmost pixel in
// bit 4.
constexpr char kFirstGlyph = ' ';
constexpr char kLastGlyph = '_';
constexpr int kGlyphRows = 7;
constexpr int kGlyphColumns = 5;
constexpr int kCellColumns = 6;  // a blank column between characters
constexpr int kCellRows = 8;
// Indexed by character code minus kFirstGlyph, so the rows must stay in ASCII order: "A" is 65 -
// 32 = entry 33. A row of 0x11 is binary 10001, the two outer pixels.
constexpr BYTE kGlyphs[kLastGlyph - kFirstGlyph + 1][kGlyphRows] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // space
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},  // !
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00},  // "
    {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},  // #
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04},  // $
    {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},  // %
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D},  // &
    {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00},  // '
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02},  // (
    {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},  // )
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00},  // *
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},  // +
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08},  // ,
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // .
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},  // /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},  // :
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},  // ;
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02},  // <
    {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},  // =
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08},  // >
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // ?
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E},  // @
    {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11},  // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},  // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // F
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // H
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},  // J
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // L
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},  // N
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // P
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},  // R
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // T
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // V
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // X
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},  // Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},  // Z
    {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},  // [
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00},  // backslash
    {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},  // ]
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00},  // ^
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},  // _
};

// A font pixel is this many page pixels wide and standard lines high, times the text size.
constexpr int kPixelWidth = 3;
constexpr int kPixelLines = 2;

// Letter layout, in pixels across and standard lines down.
constexpr int kMargin = 72;
constexpr int kHeaderTop = 12;
constexpr int kTitleTop = 60;
constexpr int kTitleSize = 3;
constexpr int kBodyTop = 150;
// A size 1 character cell is 16 lines high, which leaves 8 blank lines between body lines.
constexpr int kBodyPitch = 24;

// TIFF tags and field types.
constexpr WORD kShort = 3;
constexpr WORD kLong = 4;
constexpr WORD kRational = 5;
constexpr WORD kTagNewSubfileType = 254;
constexpr WORD kTagImageWidth = 256;
constexpr WORD kTagImageLength = 257;
constexpr WORD kTagBitsPerSample = 258;
constexpr WORD kTagCompression = 259;
constexpr WORD kTagPhotometric = 262;
constexpr WORD kTagFillOrder = 266;
constexpr WORD kTagStripOffsets = 273;
constexpr WORD kTagOrientation = 274;
constexpr WORD kTagSamplesPerPixel = 277;
constexpr WORD kTagRowsPerStrip = 278;
constexpr WORD kTagStripByteCounts = 279;
constexpr WORD kTagXResolution = 282;
constexpr WORD kTagYResolution = 283;
constexpr WORD kTagResolutionUnit = 296;
constexpr WORD kTagPageNumber = 297;
constexpr WORD kPackBits = 32773;
constexpr WORD kWhiteIsZero = 0;
constexpr WORD kInch = 2;
constexpr DWORD kSubfilePage = 2;
// Must equal the number of PutEntry calls in BuildDocument: it is written as the directory's count
// and also places the link and the resolution values behind the entries.
constexpr int kEntries = 16;
constexpr DWORD kEntrySize = 12;

// Stores the low 16 bits, low byte first: 0x0102 becomes 02 01. It overwrites in place and never
// grows the string, so the caller must have resized it beforehand.
void PutWord(std::string& bytes, size_t offset, DWORD value)
{
    bytes[offset] = char(BYTE(value));
    bytes[offset + 1] = char(BYTE(value >> 8));
}

void PutDword(std::string& bytes, size_t offset, DWORD value)
{
    PutWord(bytes, offset, value & 0xFFFF);
    PutWord(bytes, offset + 2, value >> 16);
}

// One directory entry holding a value that fits its four bytes.
void PutEntry(std::string& bytes, size_t& offset, WORD tag, WORD type, DWORD count, DWORD value)
{
    PutWord(bytes, offset, tag);
    PutWord(bytes, offset + 2, type);
    PutDword(bytes, offset + 4, count);
    // A single short fills the first two bytes of the value field; the other two keep the zeros
    // that BuildDocument's resize put there.
    if (type == kShort && count == 1)
        PutWord(bytes, offset + 8, value);
    else
        PutDword(bytes, offset + 8, value);
    offset += kEntrySize;
}

const BYTE* FindGlyph(char c)
{
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    // Bytes above 127 end here whether char is signed (negative) or unsigned (beyond "_"), so the
    // table index stays within 0 to 63. A two-byte UTF-8 character is drawn as two question marks.
    if (c < kFirstGlyph || c > kLastGlyph)
        c = '?';
    return kGlyphs[c - kFirstGlyph];
}

}  // namespace

// m_bits takes its size from m_height, which works because m_height is declared first in the
// class. Zero bits are white, so a new page is blank; a fine one holds 2286 * 216 = 493776 bytes.
CTiffPage::CTiffPage(BOOL fine)
    : m_fine(fine),
      m_height(fine ? 2 * kStandardLines : kStandardLines),
      m_bits(size_t(m_height) * kRowBytes, 0)
{
}

// Takes raster rows, not standard lines. The rectangle is cut to the page first, so callers may
// pass positions partly or wholly outside; then the loops have less or nothing to do. Bits are
// only ever set, so overlapping drawings add up. Pixel 10 is bit 0x80 >> 2 = 0x20 of byte 1.
void CTiffPage::SetBlock(int x, int row, int width, int height)
{
    const int left = std::max(x, 0);
    const int right = std::min(x + width, kWidth);
    const int top = std::max(row, 0);
    const int bottom = std::min(row + height, m_height);
    for (int r = top; r < bottom; ++r) {
        BYTE* bits = m_bits.data() + size_t(r) * kRowBytes;
        for (int c = left; c < right; ++c)
            bits[c / 8] |= BYTE(0x80 >> (c % 8));
    }
}

// Paints each set font pixel as a block. At size 1 a block is 3 pixels wide and 2 rows high, or 4
// rows on a fine page, where the rows are half as tall. From the left margin, (1728 - 72) / 18 =
// 92 characters of size 1 fit.
void CTiffPage::DrawText(int x, int y, const std::string& text, int size)
{
    const int scale = m_fine ? 2 : 1;
    const int pixelWidth = kPixelWidth * size;
    const int pixelRows = kPixelLines * size * scale;
    int left = x;
    for (char c : text) {
        // Later characters would lie further right still, so nothing visible is lost by stopping.
        // A character that straddles the edge is drawn and cut by SetBlock.
        if (left >= kWidth)
            break;
        const BYTE* glyph = FindGlyph(c);
        for (int row = 0; row < kGlyphRows; ++row) {
            for (int column = 0; column < kGlyphColumns; ++column) {
                if (glyph[row] & (0x10 >> column))
                    SetBlock(left + column * pixelWidth, y * scale + row * pixelRows, pixelWidth,
                             pixelRows);
            }
        }
        left += kCellColumns * pixelWidth;
    }
}

void CTiffPage::DrawRule(int y, int thickness)
{
    const int scale = m_fine ? 2 : 1;
    // Leaves the margin free on both sides: the rule covers pixels 72 to 1655.
    SetBlock(kMargin, y * scale, kWidth - 2 * kMargin, thickness * scale);
}

// row is a raster row, so on a fine page standard line y begins at row 2 * y. Positions outside
// the page read as white.
BOOL CTiffPage::GetPixel(int x, int row) const
{
    if (x < 0 || x >= kWidth || row < 0 || row >= m_height)
        return FALSE;
    return (m_bits[size_t(row) * kRowBytes + size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
}

CTiffPage CTiffPage::MakeLetter(BOOL fine, const std::string& header, const std::string& title,
                                const std::vector<std::string>& lines)
{
    CTiffPage page(fine);
    page.DrawText(kMargin, kHeaderTop, header);
    page.DrawRule(kHeaderTop + kCellRows * kPixelLines + 6, 2);
    page.DrawText(kMargin, kTitleTop, title, kTitleSize);
    int y = kBodyTop;
    for (const std::string& line : lines) {
        // Lines that would pass the bottom are dropped without notice. The last one that fits
        // starts at 150 + 40 * 24 = 1110, so a letter shows at most 41 body lines.
        if (y + kCellRows * kPixelLines > kStandardLines)
            break;
        page.DrawText(kMargin, y, line);
        y += kBodyPitch;
    }
    return page;
}

// PackBits: runs of three or more equal bytes as (1 - n, byte), everything else as literal
// runs (n - 1, bytes), at most 128 bytes either way; each row packed on its own.
std::string CTiffPage::PackRow(int row) const
{
    const BYTE* bits = m_bits.data() + size_t(row) * kRowBytes;
    std::string packed;
    int i = 0;
    while (i < kRowBytes) {
        int run = 1;
        // Runs stop at the row's end and at 128 bytes. A blank row of 216 bytes becomes a run of
        // 128 and one of 88, four packed bytes in total.
        while (i + run < kRowBytes && run < 128 && bits[i + run] == bits[i])
            ++run;
        if (run >= 3) {
            // 257 - run is 1 - run as an unsigned byte: a run of 3 gives 254, which a reader takes
            // as -2.
            packed += char(BYTE(257 - run));
            packed += char(bits[i]);
            i += run;
            continue;
        }
        // A literal run ends where a run of three equal bytes begins.
        int length = 0;
        // The first pass cannot break, since three equal bytes at i would have been taken as a run
        // above. length is therefore at least 1, and the outer loop moves on.
        while (i + length < kRowBytes && length < 128) {
            const int at = i + length;
            if (at + 2 < kRowBytes && bits[at] == bits[at + 1] && bits[at] == bits[at + 2])
                break;
            ++length;
        }
        packed += char(BYTE(length - 1));
        packed.append(reinterpret_cast<const char*>(bits + i), size_t(length));
        i += length;
    }
    return packed;
}

std::string CTiffPage::BuildDocument(const std::vector<CTiffPage>& pages)
{
    // makePage counts from 1 and the vector from 0. The lambda returns a copy, so one extra raster
    // exists at a time.
    return BuildDocument(int(pages.size()), [&pages](int page) { return pages[size_t(page - 1)]; });
}

std::string CTiffPage::BuildDocument(int count, const std::function<CTiffPage(int page)>& makePage)
{
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end. With count 0 these 8 bytes are the whole result.
    std::string bytes("II*\0\0\0\0\0", 8);
    size_t nextLink = 4;  // where the offset of the next directory goes
    for (int p = 0; p < count; ++p) {
        const CTiffPage page = makePage(p + 1);
        const DWORD stripOffset = DWORD(bytes.size());
        for (int row = 0; row < page.m_height; ++row)
            bytes += page.PackRow(row);
        // Taken before the padding byte, which must not count as strip data. The padding puts the
        // directory on an even offset, as TIFF requires.
        const DWORD stripBytes = DWORD(bytes.size()) - stripOffset;
        if (bytes.size() % 2)
            bytes += '\0';

        const size_t directory = bytes.size();
        // The resolution values follow the 2-byte count, 16 entries of 12 bytes and the 4-byte
        // link, so they start 198 bytes after the directory.
        const size_t rationals = directory + 2 + kEntries * kEntrySize + 4;
        bytes.resize(rationals + 16, '\0');
        // Fills the link left open by the header or by the previous page's directory.
        PutDword(bytes, nextLink, DWORD(directory));
        PutWord(bytes, directory, kEntries);
        size_t entry = directory + 2;
        // TIFF wants the entries in ascending tag order, so a new one belongs at its place by
        // number.
        PutEntry(bytes, entry, kTagNewSubfileType, kLong, 1, kSubfilePage);
        PutEntry(bytes, entry, kTagImageWidth, kLong, 1, kWidth);
        PutEntry(bytes, entry, kTagImageLength, kLong, 1, DWORD(page.m_height));
        PutEntry(bytes, entry, kTagBitsPerSample, kShort, 1, 1);
        PutEntry(bytes, entry, kTagCompression, kShort, 1, kPackBits);
        PutEntry(bytes, entry, kTagPhotometric, kShort, 1, kWhiteIsZero);
        PutEntry(bytes, entry, kTagFillOrder, kShort, 1, 1);
        PutEntry(bytes, entry, kTagStripOffsets, kLong, 1, stripOffset);
        PutEntry(bytes, entry, kTagOrientation, kShort, 1, 1);
        PutEntry(bytes, entry, kTagSamplesPerPixel, kShort, 1, 1);
        PutEntry(bytes, entry, kTagRowsPerStrip, kLong, 1, DWORD(page.m_height));
        PutEntry(bytes, entry, kTagStripByteCounts, kLong, 1, stripBytes);
        PutEntry(bytes, entry, kTagXResolution, kRational, 1, DWORD(rationals));
        PutEntry(bytes, entry, kTagYResolution, kRational, 1, DWORD(rationals + 8));
        PutEntry(bytes, entry, kTagResolutionUnit, kShort, 1, kInch);
        // PageNumber: this page (from 0) and the number of pages, two shorts in the value.
        PutEntry(bytes, entry, kTagPageNumber, kShort, 2, 0);
        // PutEntry has already moved entry past this entry, so its value field is the 4 bytes just
        // behind.
        PutWord(bytes, entry - 4, DWORD(p));
        PutWord(bytes, entry - 2, DWORD(count));
        nextLink = entry;  // the directory's closing link, 0 unless another page follows
        PutDword(bytes, rationals, 204);
        PutDword(bytes, rationals + 4, 1);
        // Each resolution is a numerator and a denominator; the vertical one must agree with the
        // page height, which doubles on a fine page.
        PutDword(bytes, rationals + 8, page.m_fine ? 196 : 98);
        PutDword(bytes, rationals + 12, 1);
    }
    return bytes;
}

BOOL CTiffPage::WriteDocument(const char* path, const std::vector<CTiffPage>& pages)
{
    const std::string bytes = BuildDocument(pages);
    Platform::CFileHandle file;
    if (!file.Open(path, Platform::ACCESS_WRITE, 0, Platform::Disposition::CreateAlways))
        return FALSE;
    DWORD written = 0;
    if (!file.Write(bytes.data(), DWORD(bytes.size()), &written))
        return CloseKeepError(file);
    // A short write counts as failure even though Write itself succeeded. The file is closed
    // before the error is reported.
    if (written != bytes.size()) {
        file.Close();
        return FailWith(ERROR_CAN_NOT_COMPLETE);
    }
    // The result of closing is passed on, so a failure at that point is not reported as success.
    return file.Close();
}
