// The result views over blocks that do not hold what their header claims, and the cells'
// display texts.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <tuple>
#include <vector>

#include "query/ByteOrder.h"
#include "query/QueryResult.h"

namespace {

// A block with the given column records (type, text length, name) and image count; the
// images are zero but for their record numbers.
std::vector<BYTE> Block(const std::vector<std::tuple<BYTE, DWORD, const char*>>& columns,
                        DWORD images, DWORD claimedImages)
{
    DWORD imageSize = 8;
    for (const auto& column : columns)
        imageSize += static_cast<DWORD>(CResultColumn::SlotSizeFor(std::get<1>(column)));
    std::vector<BYTE> block(20 + 84 * columns.size() + images * imageSize, 0);
    WriteLittleEndian32(block.data(), 1234567);
    WriteLittleEndian32(block.data() + 4, static_cast<DWORD>(block.size()));
    WriteLittleEndian32(block.data() + 8, 20);
    WriteLittleEndian32(block.data() + 12, claimedImages);
    WriteLittleEndian32(block.data() + 16, static_cast<DWORD>(20 + 84 * columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        BYTE* record = block.data() + 20 + 84 * i;
        record[0] = std::get<0>(columns[i]);
        WriteLittleEndian32(record + 8, std::get<1>(columns[i]));
        const char* name = std::get<2>(columns[i]);
        memcpy(record + 12, name, std::min<size_t>(30, strlen(name)));
    }
    for (DWORD i = 0; i < images; ++i)
        WriteLittleEndian32(block.data() + 20 + 84 * columns.size() + i * imageSize, i);
    return block;
}

TEST(RecordSetResult, KeepsToTheImagesTheBlockHolds)
{
    struct {
        DWORD images;
        DWORD claimed;
        int rows;
    } cases[] = {{3, 3, 3}, {3, 1, 1}, {2, 50, 2}, {0, 7, 0}};
    for (const auto& c : cases) {
        const std::vector<BYTE> block = Block({{0, 30, "SUBJECT"}}, c.images, c.claimed);
        CQueryResult result(block.data(), block.size());
        EXPECT_EQ(result.GetRowCount(), c.rows) << c.images << "/" << c.claimed;
        EXPECT_EQ(result.GetColumnCount(), 1);
        if (c.rows > 0) {
            EXPECT_EQ(result.GetRow(c.rows - 1)->GetRecordNumber(), DWORD(c.rows - 1));
        }
    }
}

TEST(RecordSetResult, ABlockWithBadOffsetsDescribesNothing)
{
    std::vector<BYTE> block = Block({{0, 30, "SUBJECT"}}, 2, 2);
    std::vector<BYTE> imagesPastEnd = block;
    WriteLittleEndian32(imagesPastEnd.data() + 16, static_cast<DWORD>(block.size() + 1));
    std::vector<BYTE> columnsInHeader = block;
    WriteLittleEndian32(columnsInHeader.data() + 8, 4);
    std::vector<BYTE> crossed = block;
    WriteLittleEndian32(crossed.data() + 8, 200);
    for (const auto& damaged : {imagesPastEnd, columnsInHeader, crossed}) {
        CQueryResult result(damaged.data(), damaged.size());
        EXPECT_EQ(result.GetColumnCount(), 0);
        EXPECT_EQ(result.GetRowCount(), 0);
    }
    CQueryResult tooShort(block.data(), 19);
    EXPECT_EQ(tooShort.GetRowCount(), 0);
}

TEST(RecordSetResult, AHugeTextLengthLeavesColumnsButNoRows)
{
    const std::vector<BYTE> block = Block({{0, 30, "SUBJECT"}}, 2, 2);
    std::vector<BYTE> damaged = block;
    WriteLittleEndian32(damaged.data() + 20 + 8, 0xFFFFFFF0u);
    CQueryResult result(damaged.data(), damaged.size());
    EXPECT_EQ(result.GetColumnCount(), 1);
    EXPECT_EQ(result.GetRowCount(), 0);
}

TEST(RecordSetResult, NamesAreReadWithinTheirRecord)
{
    std::vector<BYTE> block = Block({{0, 30, "SUBJECT"}}, 1, 1);
    BYTE* record = block.data() + 20;
    memset(record + 12, 'N', 30);
    memset(record + 42, 'C', 42);
    CQueryResult result(block.data(), block.size());
    EXPECT_EQ(std::string(result.GetColumn(0)->GetName()), std::string(30, 'N'));
    EXPECT_EQ(std::string(result.GetColumn(0)->GetCaption()), std::string(42, 'C'));
}

TEST(RecordSetResult, FindsTheDateColumnsByExactName)
{
    const std::vector<BYTE> block =
        Block({{3, 40, "sub_date/time"}, {3, 40, "RECV_DATE/TIME"}, {3, 40, "SUB_DATE/TIME"}},
              1, 1);
    CQueryResult result(block.data(), block.size());
    EXPECT_EQ(result.GetSubmitDateColumn(), 2);
    EXPECT_EQ(result.GetReceiveDateColumn(), 1);
    EXPECT_TRUE(result.GetRow(0)->GetSubmitDateCell().IsPresent());

    const std::vector<BYTE> none = Block({{0, 30, "SUBJECT"}}, 1, 1);
    CQueryResult plain(none.data(), none.size());
    EXPECT_FALSE(plain.GetRow(0)->GetSubmitDateCell().IsPresent());
    EXPECT_FALSE(plain.GetRow(0)->GetReceiveDateCell().IsPresent());
    EXPECT_FALSE(plain.GetRow(0)->GetCell(1).IsPresent());
    EXPECT_STREQ(plain.GetRow(0)->GetCell(-1).GetText(), "");
}

TEST(RecordSetResult, NumberCellsShowTheirValueOtherCellsTheirText)
{
    std::vector<BYTE> block = Block({{1, 20, "N_PAGES"}, {0, 30, "SUBJECT"}}, 1, 1);
    BYTE* image = block.data() + 20 + 2 * 84;
    // Twenty characters and their terminator: the number's slot is 25 bytes.
    WriteLittleEndian32(image + 8, 4294967295u);
    WriteLittleEndian32(image + 33, 99);
    memcpy(image + 37, "text", 4);
    CQueryResult result(block.data(), block.size());
    char buffer[24];
    EXPECT_STREQ(result.GetRow(0)->GetCell(0).GetDisplayText(buffer, sizeof buffer), "4294967295");
    EXPECT_STREQ(result.GetRow(0)->GetCell(1).GetDisplayText(buffer, sizeof buffer), "text");
    EXPECT_EQ(result.GetRow(0)->GetCell(1).GetValue(), 99u);
}

}  // namespace
