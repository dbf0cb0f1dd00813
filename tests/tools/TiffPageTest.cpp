// The fax pages of the tools: TIFF structure, PackBits rows that decode to the drawn bitmap, and
// the bitmap font's placement and scaling.
#include <gtest/gtest.h>

#include "tests/tools/ToolsFixture.h"
#include "tools/TiffPage.h"

namespace {

// Builds the document in memory and reads it straight back. A failed read still returns the pages
// decoded before the failure, so callers check the count or use at(), which throws on a missing
// page.
std::vector<CTiffImage> Decode(const std::vector<CTiffPage>& pages)
{
    std::vector<CTiffImage> images;
    EXPECT_TRUE(ReadTiff(CTiffPage::BuildDocument(pages), images));
    return images;
}

// Every pixel of the decoded image equals the page's bitmap.
void ExpectSamePixels(const CTiffPage& page, const CTiffImage& image)
{
    // The heights must agree first, because Black throws for a row the image does not have.
    ASSERT_EQ(image.height, page.GetHeight());
    // Mismatches are counted and reported once: a page of 1728 by 1143 has 1,975,104 pixels, too
    // many for an expectation each.
    int differences = 0;
    for (int row = 0; row < page.GetHeight(); ++row) {
        for (int x = 0; x < CTiffPage::kWidth; ++x)
            differences += image.Black(x, row) != bool(page.GetPixel(x, row));
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace

TEST(TiffPageTest, PagesCarryFaxDimensionsResolutionAndPageNumbers)
{
    // The fine page stands between two standard ones, so height or resolution carried over from
    // the page before would show. The last has no lines and must still be full height.
    const std::vector<CTiffPage> pages = {
        CTiffPage::MakeLetter(FALSE, "HEADER", "FAX", {"one line"}),
        CTiffPage::MakeLetter(TRUE, "HEADER", "PAGE 2", {"two", "lines"}),
        CTiffPage::MakeLetter(FALSE, "HEADER", "PAGE 3", {}),
    };
    const std::vector<CTiffImage> images = Decode(pages);
    ASSERT_EQ(images.size(), 3u);
    const struct {
        int height;
        unsigned yResolution;
    } expected[] = {{1143, 98}, {2286, 196}, {1143, 98}};
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(images[i].width, 1728);
        EXPECT_EQ(images[i].height, expected[i].height);
        // ReadTiff divides the stored fraction as integers, so only the whole part of a resolution
        // is compared.
        EXPECT_EQ(images[i].tags.at(282), 204u);
        EXPECT_EQ(images[i].tags.at(283), expected[i].yResolution);
        EXPECT_EQ(images[i].tags.at(262), 0u);  // WhiteIsZero: a set bit is black
        // The page index counts from zero in the high half, with the total in the low half: the
        // third page holds 2 * 65536 + 3 = 131075.
        EXPECT_EQ(images[i].tags.at(297), unsigned(i) << 16 | 3u);
        ExpectSamePixels(pages[i], images[i]);
    }
}

// Rows that are all white, all black, text (literal runs), and runs of exactly 128 and 129
// equal bytes all decode to what was drawn.
TEST(TiffPageTest, PackBitsRowsDecodeToTheBitmap)
{
    CTiffPage page(FALSE);
    // A row is 1728 / 8 = 216 bytes and a PackBits run holds at most 128, so a row of one colour
    // needs at least two runs, such as 128 and 88.
    page.DrawRule(100, 3);
    page.DrawText(0, 200, std::string(200, '#'));
    page.DrawText(0, 300, "W W W   WWW", 4);
    page.DrawText(1000, 400, "The quick brown fox 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_");
    ExpectSamePixels(page, Decode({page}).at(0));
}

TEST(TiffPageTest, GlyphsAreScaledThreeAcrossAndTwoLinesDownPerSize)
{
    // "I" is the rows 01110, 00100, ...: its top bar covers font columns 1 to 3.
    for (BOOL fine : {FALSE, TRUE}) {
        SCOPED_TRACE(fine);
        // The y passed to DrawText counts standard lines, so 10 is row 10 on a standard page and
        // row 20 on a fine one; x is the same on both.
        const int lines = fine ? 2 : 1;
        CTiffPage page(fine);
        page.DrawText(30, 10, "I", 2);
        const int top = 10 * lines;
        // At size 2 a font column is 2 * 3 = 6 pixels wide, so columns 1 to 3 cover offsets 6 to
        // 23, and offsets 5 and 24 must be white.
        EXPECT_FALSE(page.GetPixel(30 + 5, top));
        EXPECT_TRUE(page.GetPixel(30 + 6, top));
        EXPECT_TRUE(page.GetPixel(30 + 23, top + 4 * lines - 1));
        EXPECT_FALSE(page.GetPixel(30 + 24, top));
        // Second font row: only the middle column.
        EXPECT_FALSE(page.GetPixel(30 + 6, top + 4 * lines));
        EXPECT_TRUE(page.GetPixel(30 + 12, top + 4 * lines));
        EXPECT_FALSE(page.GetPixel(30 + 12, top - 1));
    }
}

TEST(TiffPageTest, LowerCaseDrawsAsCapitalsAndUnknownCharactersAsQuestionMarks)
{
    auto pixels = [](const std::string& text) {
        CTiffPage page(FALSE);
        page.DrawText(0, 0, text);
        std::vector<bool> bits;
        for (int row = 0; row < 16; ++row)
            for (int x = 0; x < 18 * int(text.size()); ++x)
                bits.push_back(page.GetPixel(x, row));
        return bits;
    };
    EXPECT_EQ(pixels("fax"), pixels("FAX"));
    EXPECT_EQ(pixels("{~"), pixels("??"));
    // Two glyphs that differ show that the equalities above do not hold merely because nothing was
    // drawn.
    EXPECT_NE(pixels("O"), pixels("Q"));
}

TEST(TiffPageTest, TextAndRulesStopAtThePageEdges)
{
    CTiffPage page(FALSE);
    // Only the top left corner of the first W, 10 pixels by 4 lines, is on the page.
    page.DrawText(CTiffPage::kWidth - 10, CTiffPage::kStandardLines - 4, "WWWW", 3);
    page.DrawText(-40, -10, "HELLO");
    // One of the ten lines fits; the other nine fall below the page.
    page.DrawRule(CTiffPage::kStandardLines - 1, 10);
    EXPECT_TRUE(page.GetPixel(CTiffPage::kWidth - 10, CTiffPage::kStandardLines - 4));
    // One past the last column reads as white.
    EXPECT_FALSE(page.GetPixel(CTiffPage::kWidth, 0));
    ExpectSamePixels(page, Decode({page}).at(0));
}

TEST(TiffPageTest, WriteDocumentCreatesTheFile)
{
    CTempDirectory temp;
    const std::string path = temp.File("page.tif");
    const std::vector<CTiffPage> pages = {CTiffPage::MakeLetter(FALSE, "H", "T", {"x"})};
    ASSERT_TRUE(CTiffPage::WriteDocument(path.c_str(), pages));
    EXPECT_EQ(ReadWholeFile(path), CTiffPage::BuildDocument(pages));
    // Nothing creates the directory "missing", so the file cannot be opened and the call must
    // return FALSE.
    EXPECT_FALSE(CTiffPage::WriteDocument(temp.File("missing/page.tif").c_str(), pages));
}
