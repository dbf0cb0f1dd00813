// The result's views over its images: what each encoding of a cell reads as (value, text and its
// length), texts found behind the fixed parts of every column before them, long texts, images
// one after another in a piece and pieces in order, the columns' names and the cells' display
// texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "query/ByteOrder.h"
#include "query/DateValue.h"
#include "query/ImageArea.h"
#include "query/ImageLayout.h"
#include "query/QueryResult.h"
#include "tests/query/RecordSetFixture.h"

namespace {

// The column records of the given type codes and names.
std::vector<BYTE> Records(const std::vector<std::tuple<BYTE, const char*>>& columns)
{
    // A record is 84 bytes: the type code at 0, the text length at 8, the name in 30 bytes at 12
    // and the caption in the 42 bytes from 42 on. What is not set below stays zero, the caption
    // among it.
    std::vector<BYTE> records(84 * columns.size(), 0);
    for (size_t i = 0; i < columns.size(); ++i) {
        BYTE* record = records.data() + 84 * i;
        record[0] = std::get<0>(columns[i]);
        WriteLittleEndian32(record + 8, 30);
        const char* name = std::get<1>(columns[i]);
        // Cut to the name's 30 bytes, so a long name cannot run into the caption. A shorter one is
        // ended by the zeros already there.
        memcpy(record + 12, name, std::min<size_t>(30, strlen(name)));
    }
    return records;
}

// A piece of images, each written by write (which puts one cell per column of layout).
template <typename WRITE>
CImageArea Piece(const CImageLayout& layout, int images, DWORD firstRecord, WRITE write)
{
    // Builds the images as a load would: room for the largest image is reserved, the cells are
    // written, and only the bytes used are committed.
    CImageArea area;
    for (int i = 0; i < images; ++i) {
        BYTE* image = area.Reserve(static_cast<size_t>(layout.GetLargestSize()), SIZE_MAX);
        // Images get consecutive record numbers from firstRecord on, and 7 as their table index,
        // which a test below reads back.
        CImageLayout::CWriter writer(layout, image, firstRecord + DWORD(i), 7);
        write(writer, i);
        // The size is known only after the texts are written. Committing that much, and not the
        // reserved room, lets the next image follow directly.
        area.Commit(writer.GetSize());
    }
    return area;
}

// Puts text into the writer's text place for a cell of column.
size_t PlaceText(CImageLayout::CWriter& writer, const std::string& text)
{
    // Copies the characters without an ending zero and returns their count for the Put call. As an
    // argument of that call it runs first, so the text is in place when its length is recorded.
    memcpy(writer.GetTextPlace(), text.data(), text.size());
    return text.size();
}

// Takes records and pieces by value, so a test can move them in or pass a copy and keep its own.
std::unique_ptr<CQueryResult> Make(std::vector<BYTE> records, const CImageLayout& layout,
                                   std::vector<CImageArea> pieces)
{
    return std::make_unique<CQueryResult>(std::move(records), layout, std::move(pieces));
}

// Dates as month/day/year and times with 24 hours, as the record set tests have them.
using RecordSetResult = CRecordSetTest;

// One row of input after another goes through the writer, and the cells are read back through the
// result's views. Row and column pick the case in the table of expectations.
TEST_F(RecordSetResult, EachEncodingReadsAsTheCellItKeeps)
{
    CImageLayout layout;
    layout.AddColumn(CImageLayout::TEXT, 30, 30);
    layout.AddColumn(CImageLayout::CODED, 30, 30);
    layout.AddColumn(CImageLayout::NUMBER, 19, 30);
    layout.AddColumn(CImageLayout::LOGICAL, 19, 30);
    layout.AddColumn(CImageLayout::DATE, 19, 40);
    layout.AddColumn(CImageLayout::EMPTY, 19, 30);
    layout.AddColumn(CImageLayout::DATE, 10, 11);  // room for the date alone
    // The third member of a SYSTEMTIME is the day of the week, left at 0 here: this is February
    // 13, 1998, 10:20:30.
    const SYSTEMTIME date = {1998, 2, 0, 13, 10, 20, 30, 0};
    // Before 1970, and an hour that no day has: the text as the locale makes it (no time for
    // an hour of 45).
    const SYSTEMTIME early = {1960, 5, 0, 4, 0, 0, 0, 0};
    // An hour of 45 with an otherwise good date separates the two parts: the date is still shown,
    // the time is not.
    const SYSTEMTIME late = {2001, 9, 0, 9, 45, 59, 59, 0};
    struct CRow {
        const char* text;
        DWORD code;
        const char* status;
        DWORD number;
        BYTE logical;
        // Null stands for a field without a date. The same pointer feeds both date columns, the
        // wide one and the one without room for a time.
        const SYSTEMTIME* date;
    };
    const CRow rows[] = {
        {"Invoice 12", 3030, "Cancelled", 4294967295u, CImageLayout::LOGICAL_TRUE, &date},
        {"", 0, "", 0, CImageLayout::LOGICAL_FALSE, nullptr},
        {"x", 1, "S", 7, CImageLayout::NO_LOGICAL, &early},
        {"y", 2, "T", 8, CImageLayout::LOGICAL_TRUE, &late},
    };
    // The cells are put in column order, because each text goes where the one before it ended.
    // Column 5 is EMPTY, takes no bytes and gets no Put call.
    std::vector<CImageArea> pieces;
    pieces.push_back(Piece(layout, 4, 0, [&](CImageLayout::CWriter& writer, int i) {
        writer.PutText(layout.GetColumn(0), PlaceText(writer, rows[i].text));
        writer.PutCoded(layout.GetColumn(1), rows[i].code, PlaceText(writer, rows[i].status));
        writer.PutNumber(layout.GetColumn(2), rows[i].number);
        writer.PutLogical(layout.GetColumn(3), rows[i].logical);
        writer.PutDate(layout.GetColumn(4), rows[i].date);
        writer.PutDate(layout.GetColumn(6), rows[i].date);
    }));
    const auto result = Make(Records({{0, "SUBJECT"}, {0, "STATUS"}, {1, "N_PAGES"}, {2, "DEFERRED"},
                                      {3, "SUB_DATE/TIME"}, {0, "MISSING"}, {3, "SHORT"}}),
                             layout, std::move(pieces));
    ASSERT_EQ(result->GetRowCount(), 4);

    struct CExpected {
        int row;
        int column;
        DWORD value;
        const char* text;
    };
    // The value expected for the hour of 45 is that of the day's start, so the impossible time is
    // dropped from the value as well as from the text.
    SYSTEMTIME midnight = late;
    midnight.wHour = midnight.wMinute = midnight.wSecond = 0;
    // Values that look alike are told apart here: a logical F and a missing logical both have the
    // value 0 but differ in text, and a date before 1970 reads as 1, so that it is not taken for
    // the 0 of no date. A number has no text of its own, even at the largest DWORD.
    const CExpected expected[] = {
        {0, 0, 0, "Invoice 12"},
        {0, 1, 3030, "Cancelled"},
        {0, 2, 4294967295u, ""},
        {0, 3, 1, "T"},
        {0, 4, CDateValue::FieldSeconds(date), "2/13/1998 10:20:30"},
        {0, 5, 0, ""},
        {0, 6, CDateValue::FieldSeconds(date), "2/13/1998"},
        {1, 0, 0, ""},
        {1, 1, 0, ""},
        {1, 3, 0, "F"},
        {1, 4, 0, ""},
        {2, 3, 0, ""},
        {2, 4, 1, "5/4/1960 00:00:00"},
        {3, 4, CDateValue::FieldSeconds(midnight), "9/9/2001"},
    };
    for (const CExpected& e : expected) {
        const CResultCell cell = result->GetRow(e.row)->GetCell(e.column);
        EXPECT_EQ(cell.GetValue(), e.value) << e.row << " " << e.column;
        EXPECT_STREQ(cell.GetText(), e.text) << e.row << " " << e.column;
        // The length does not count the ending zero: 10 for "Invoice 12".
        EXPECT_EQ(cell.GetTextLength(), strlen(e.text)) << e.row << " " << e.column;
    }
    EXPECT_EQ(result->GetRow(3)->GetRecordNumber(), 3u);
    EXPECT_EQ(result->GetRow(3)->GetTableIndex(), 7u);
    // Header, fixed parts (1, 4 + 1, 4, 1, 5, 5) and the two texts with their zeros.
    EXPECT_EQ(result->GetBytes(), 7 * 84 + 4 * (8 + 21u) + (11 + 10) + 2 + (2 + 2) + (2 + 2));
}

TEST_F(RecordSetResult, AMadeTextLivesInItsCellAndACopyMakesItsOwn)
{
    CImageLayout layout;
    layout.AddColumn(CImageLayout::DATE, 19, 40);
    const SYSTEMTIME date = {1998, 2, 0, 13, 10, 20, 30, 0};
    std::vector<CImageArea> pieces;
    pieces.push_back(Piece(layout, 1, 0, [&](CImageLayout::CWriter& writer, int) {
        writer.PutDate(layout.GetColumn(0), &date);
    }));
    const auto result = Make(Records({{3, "SUB_DATE/TIME"}}), layout, std::move(pieces));
    // On the heap, so that the original can be destroyed while its copy lives on.
    auto made = std::make_unique<CResultCell>(result->GetRow(0)->GetCell(0));
    EXPECT_STREQ(made->GetText(), "2/13/1998 10:20:30");
    // Copied after the original has made its text. A copy that took over a pointer into the
    // original's own buffer would point to freed memory after the reset below.
    const CResultCell copy = *made;
    made.reset();
    EXPECT_STREQ(copy.GetText(), "2/13/1998 10:20:30");
}

TEST_F(RecordSetResult, TextsLieBehindTheFixedPartsInColumnOrderWhateverTheirLength)
{
    CImageLayout layout;
    // 300 is more than the 255 a single byte can tell, so this column's length takes a wider fixed
    // part and moves those of the columns behind it.
    layout.AddColumn(CImageLayout::TEXT, 300, 300);  // two bytes of length
    layout.AddColumn(CImageLayout::NUMBER, 19, 20);
    layout.AddColumn(CImageLayout::TEXT, 30, 30);
    layout.AddColumn(CImageLayout::CODED, 30, 30);
    const std::string longText(300, 'L');
    // One line per row, one text per text column. The empty and long texts change place, so a
    // wrong step over one text shows in the columns after it.
    const std::string texts[][3] = {{longText, "second", "third"}, {"", "", "z"}, {"a", "bb", ""}};
    std::vector<CImageArea> pieces;
    // Two pieces: the rows of the second follow those of the first.
    pieces.push_back(Piece(layout, 2, 10, [&](CImageLayout::CWriter& writer, int i) {
        writer.PutText(layout.GetColumn(0), PlaceText(writer, texts[i][0]));
        writer.PutNumber(layout.GetColumn(1), DWORD(i));
        writer.PutText(layout.GetColumn(2), PlaceText(writer, texts[i][1]));
        writer.PutCoded(layout.GetColumn(3), 99, PlaceText(writer, texts[i][2]));
    }));
    // The index passed to the lambda starts at 0 again in each piece, hence the fixed texts[2] for
    // the third row.
    pieces.push_back(Piece(layout, 1, 20, [&](CImageLayout::CWriter& writer, int) {
        writer.PutText(layout.GetColumn(0), PlaceText(writer, texts[2][0]));
        writer.PutNumber(layout.GetColumn(1), 2);
        writer.PutText(layout.GetColumn(2), PlaceText(writer, texts[2][1]));
        writer.PutCoded(layout.GetColumn(3), 99, PlaceText(writer, texts[2][2]));
    }));
    const auto result =
        Make(Records({{0, "SUBJECT"}, {1, "N_PAGES"}, {0, "TO"}, {0, "STATUS"}}), layout, std::move(pieces));
    ASSERT_EQ(result->GetRowCount(), 3);
    // The pieces start at records 10 and 20, so row 2 of the result is image 0 of the second
    // piece.
    const DWORD records[] = {10, 11, 20};
    for (int row = 0; row < 3; ++row) {
        const CResultRow& shown = *result->GetRow(row);
        EXPECT_EQ(shown.GetRecordNumber(), records[row]);
        // One side is a std::string, so the characters are compared and not the pointers.
        EXPECT_EQ(shown.GetCell(0).GetText(), texts[row][0]);
        EXPECT_EQ(shown.GetCell(0).GetTextLength(), texts[row][0].size());
        // The number stands between the texts in column order but is found among the fixed parts,
        // whether the text before it has 300 characters or none.
        EXPECT_EQ(shown.GetCell(1).GetValue(), DWORD(row));
        EXPECT_EQ(shown.GetCell(2).GetText(), texts[row][1]);
        EXPECT_EQ(shown.GetCell(3).GetText(), texts[row][2]);
        EXPECT_EQ(shown.GetCell(3).GetValue(), 99u);
        EXPECT_EQ(result->GetColumn(0)->GetKeptLength(), 300u);
    }
}

TEST_F(RecordSetResult, NamesAreReadWithinTheirRecord)
{
    std::vector<BYTE> records = Records({{0, "SUBJECT"}});
    // The name fills its 30 bytes and leaves no zero. A reader that looked for one would go on
    // into the caption at 42.
    memset(records.data() + 12, 'N', 30);
    // The caption fills bytes 42 to 83, the end of the record and here of the whole buffer, so its
    // length too must come from the record's limits.
    memset(records.data() + 42, 'C', 42);
    CImageLayout layout;
    // No pieces and so no rows: the columns can be read all the same.
    const auto result = Make(records, layout, {});
    EXPECT_EQ(std::string(result->GetColumn(0)->GetName()), std::string(30, 'N'));
    EXPECT_EQ(std::string(result->GetColumn(0)->GetCaption()), std::string(42, 'C'));
    // A column the layout lacks keeps nothing.
    EXPECT_EQ(result->GetColumn(0)->GetCells().encoding, CImageLayout::EMPTY);
}

// Column 0 differs from the submit date's name in case only and has the same encoding. Passing it
// over gives index 2 instead of 0.
TEST_F(RecordSetResult, FindsTheDateColumnsByExactName)
{
    CImageLayout layout;
    for (int i = 0; i < 3; ++i)
        layout.AddColumn(CImageLayout::DATE, 19, 40);
    std::vector<CImageArea> pieces;
    pieces.push_back(Piece(layout, 1, 0, [&](CImageLayout::CWriter& writer, int) {
        // Null dates: the cells of these columns are present though they hold nothing. IsPresent
        // tells whether there is such a column, not whether it has a value.
        for (int i = 0; i < 3; ++i)
            writer.PutDate(layout.GetColumn(size_t(i)), nullptr);
    }));
    const auto result = Make(Records({{3, "sub_date/time"}, {3, "RECV_DATE/TIME"}, {3, "SUB_DATE/TIME"}}),
                             layout, std::move(pieces));
    EXPECT_EQ(result->GetSubmitDateColumn(), 2);
    EXPECT_EQ(result->GetReceiveDateColumn(), 1);
    EXPECT_TRUE(result->GetRow(0)->GetSubmitDateCell().IsPresent());

    // A layout without date columns: asking for their cells must give an absent cell, not one of
    // another column.
    CImageLayout plainLayout;
    plainLayout.AddColumn(CImageLayout::TEXT, 30, 30);
    std::vector<CImageArea> plainPieces;
    plainPieces.push_back(Piece(plainLayout, 1, 0, [&](CImageLayout::CWriter& writer, int) {
        writer.PutText(plainLayout.GetColumn(0), 0);
    }));
    const auto plain = Make(Records({{0, "SUBJECT"}}), plainLayout, std::move(plainPieces));
    EXPECT_FALSE(plain->GetRow(0)->GetSubmitDateCell().IsPresent());
    EXPECT_FALSE(plain->GetRow(0)->GetReceiveDateCell().IsPresent());
    // Column 1 is just past the end and -1 just before the start. Both give an absent cell that
    // still reads as an empty text and 0, so callers need not check the index first.
    EXPECT_FALSE(plain->GetRow(0)->GetCell(1).IsPresent());
    EXPECT_STREQ(plain->GetRow(0)->GetCell(-1).GetText(), "");
    EXPECT_EQ(plain->GetRow(0)->GetCell(-1).GetValue(), 0u);
}

TEST_F(RecordSetResult, NumberCellsShowTheirValueOtherCellsTheirText)
{
    CImageLayout layout;
    layout.AddColumn(CImageLayout::NUMBER, 19, 20);
    layout.AddColumn(CImageLayout::CODED, 30, 30);
    std::vector<CImageArea> pieces;
    pieces.push_back(Piece(layout, 1, 0, [&](CImageLayout::CWriter& writer, int) {
        // The largest DWORD, which would show as -1 if it were taken as signed.
        writer.PutNumber(layout.GetColumn(0), 4294967295u);
        writer.PutCoded(layout.GetColumn(1), 99, PlaceText(writer, "text"));
    }));
    const auto result = Make(Records({{1, "N_PAGES"}, {0, "SUBJECT"}}), layout, std::move(pieces));
    // Ten digits and the zero take 11 of the 24 bytes. Both calls share the buffer, so the first
    // text is checked before the second call.
    char buffer[24];
    EXPECT_STREQ(result->GetRow(0)->GetCell(0).GetDisplayText(buffer, sizeof buffer), "4294967295");
    // The coded cell has the value 99 as well, but its text is what is shown.
    EXPECT_STREQ(result->GetRow(0)->GetCell(1).GetDisplayText(buffer, sizeof buffer), "text");
    EXPECT_EQ(result->GetRow(0)->GetCell(1).GetValue(), 99u);
}

}  // namespace
