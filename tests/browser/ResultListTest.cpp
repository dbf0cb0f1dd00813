// The row store the record list and orvane-query share: rows in list order, shown columns with
// widths and captions, the sort name, and taking rows out.
#include <gtest/gtest.h>

#include "browser/ResultList.h"
#include "tests/browser/ResultBlockBuilder.h"

namespace {

std::vector<DWORD> RecordsOf(const CResultList& list)
{
    std::vector<DWORD> records;
    for (const CResultRow* row : list.GetRows())
        records.push_back(row->GetRecordNumber());
    return records;
}

// Three rows whose dates, page counts and subjects each imply a different order, so an expected
// record sequence shows which column decided it. Members are destroyed in reverse, so the list
// goes before the result and the result before the builder holding its bytes.
class ResultList : public ::testing::Test {
protected:
    void SetUp() override
    {
        builder.AddColumn(0, "SUBJECT", 1, 0);
        builder.AddColumn(3, "SUB_DATE/TIME", 0, 80);
        builder.AddColumn(1, "N_PAGES", 1, 55);
        builder.AddRow(0, {{0, "b"}, {100, ""}, {3, ""}});
        builder.AddRow(1, {{0, "a"}, {300, ""}, {3, ""}});
        builder.AddRow(2, {{0, "B"}, {200, ""}, {1, ""}});
        result = builder.Build();
    }

    CResultBlockBuilder builder;
    std::unique_ptr<CQueryResult> result;
    CResultList list;
};

TEST_F(ResultList, ShowsNewestFirstWithTheShownColumns)
{
    list.Show(result.get());
    EXPECT_EQ(list.GetResult(), result.get());
    // Dates 300, 200 and 100 belong to records 1, 2 and 0; the date column orders the rows
    // although it is hidden.
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{1, 2, 0}));
    EXPECT_EQ(list.GetShownColumns(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.GetColumnWidth(0), CResultList::DEFAULT_COLUMN_WIDTH);
    // Widths and captions go by shown position: 1 is result column 2, and 2 is past the end.
    EXPECT_EQ(list.GetColumnWidth(1), 55);
    EXPECT_EQ(list.GetColumnWidth(2), -1);
    EXPECT_STREQ(list.GetColumnCaption(1), "N_PAGES");
    EXPECT_STREQ(list.GetColumnCaption(2), "");
    EXPECT_EQ(list.GetSortName(), "");
}

TEST_F(ResultList, ClicksSortStablyAndNameTheSort)
{
    list.Show(result.get());
    list.SortBy(2);
    // Record 2 has one page and comes first; records 1 and 0 tie at three and keep their earlier
    // order.
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{2, 1, 0}));
    EXPECT_EQ(list.GetSortName(), "N_PAGES");
    list.SortBy(1);
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{1, 2, 0}));
    EXPECT_EQ(list.GetSortName(), "@SubmitDateTime");

    // A new result empties the sort name; no result leaves it and the list empty.
    list.Show(nullptr);
    EXPECT_EQ(list.GetSortName(), "@SubmitDateTime");
    EXPECT_TRUE(list.GetRows().empty());
    EXPECT_TRUE(list.GetShownColumns().empty());
    list.SortBy(0);
    list.Show(result.get());
    EXPECT_EQ(list.GetSortName(), "");
}

TEST_F(ResultList, ShowWithASortColumnIsAShowAndAClick)
{
    list.Show(result.get(), 0);
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{1, 2, 0}));
    EXPECT_EQ(list.GetSortName(), "SUBJECT");
    EXPECT_EQ(list.GetSortColumn(), 0);
    EXPECT_FALSE(list.IsReversed());
    list.Show(result.get(), 0, TRUE);
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{0, 2, 1}));
    EXPECT_TRUE(list.IsReversed());
}

// A reversed sort keeps its name (reports group by the column either way) and the filter's rows
// follow it; a sort by another column is a first click again.
TEST_F(ResultList, ReverseTurnsEveryRowAndTheShownOnesAround)
{
    list.Show(result.get());
    list.SortBy(2);
    ASSERT_TRUE(list.SetFilter("b"));
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{2, 0}));
    list.Reverse();
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{0, 2}));
    EXPECT_TRUE(list.IsReversed());
    EXPECT_EQ(list.GetSortName(), "N_PAGES");
    ASSERT_TRUE(list.SetFilter(""));
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{0, 1, 2}));
    list.Reverse();
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{2, 1, 0}));
    EXPECT_FALSE(list.IsReversed());
    list.Reverse();
    list.SortBy(0);
    EXPECT_FALSE(list.IsReversed());
    EXPECT_EQ(list.GetSortColumn(), 0);
}

TEST_F(ResultList, RemovedRowsLeaveTheOthersInOrder)
{
    list.Show(result.get());
    list.RemoveRow(1);
    // Only two rows remain, so position 5 must change nothing.
    list.RemoveRow(5);
    EXPECT_EQ(RecordsOf(list), (std::vector<DWORD>{1, 0}));
    // Removal affects the list's rows only; the result still counts three.
    EXPECT_EQ(result->GetRowCount(), 3);
}

}  // namespace
