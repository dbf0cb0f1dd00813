// One bilevel fax page (1728 pixels wide, A4 long, standard 204 x 98 or fine 204 x 196 dots per
// inch) with text drawn in a built-in 5 x 7 bitmap font, and the writer of a TIFF file holding
// such pages: little-endian, one PackBits strip per page, WhiteIsZero, pages chained with their
// page numbers, as fax viewers read them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"

class CTiffPage {
public:
    static constexpr int kWidth = 1728;
    static constexpr int kStandardLines = 1143;  // 297 mm at 98 lines per inch

    explicit CTiffPage(BOOL fine);

    BOOL IsFine() const { return m_fine; }
    int GetHeight() const { return m_height; }

    // Draws text with its top left corner x pixels from the left and y standard lines from the
    // top (a fine page doubles the lines, so text keeps its size). size 1 gives characters of
    // 18 pixels by 16 standard lines; lower-case letters are drawn as capitals, characters the
    // font lacks as "?"; what passes the right edge is cut.
    void DrawText(int x, int y, const std::string& text, int size = 1);
    // A black rule across the page, y and thickness in standard lines.
    void DrawRule(int y, int thickness);
    BOOL GetPixel(int x, int row) const;

    // A fax page as a fax machine would print it: the transmitting terminal's header line at
    // the top, a title in large letters, then the body lines.
    static CTiffPage MakeLetter(BOOL fine, const std::string& header, const std::string& title,
                                const std::vector<std::string>& lines);

    // The TIFF file's bytes for the pages, in order.
    static std::string BuildDocument(const std::vector<CTiffPage>& pages);
    // The same for count pages that makePage draws one at a time (page from 1), each packed and
    // dropped before the next is drawn: a long fax needs the memory of its file, not of its
    // page rasters.
    static std::string BuildDocument(int count, const std::function<CTiffPage(int page)>& makePage);
    // Creates or replaces the file at path with BuildDocument(pages).
    static BOOL WriteDocument(const char* path, const std::vector<CTiffPage>& pages);

private:
    void SetBlock(int x, int row, int width, int height);
    std::string PackRow(int row) const;

    BOOL m_fine;
    int m_height;
    std::vector<BYTE> m_bits;  // rows of kWidth / 8 bytes, the first pixel in the high bit
};
