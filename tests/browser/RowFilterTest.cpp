// The quick search over the rows a list holds: which rows stay, in which order, through sorts
// and removals, and which cells it looks at.
#include <gtest/gtest.h>

#include "browser/ResultList.h"
#include "browser/RowFilter.h"
#include "tests/browser/ResultBlockBuilder.h"

namespace {

std::vector<DWORD> RecordsOf(const std::vector<const CResultRow*>& rows)
{
    std::vector<DWORD> records;
    for (const CResultRow* row : rows)
        records.push_back(row->GetRecordNumber());
    return records;
}

class RowFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        builder.AddColumn(0, "SUBJECT", 1, 0);
        builder.AddColumn(3, "SUB_DATE/TIME", 1, 80);
        builder.AddColumn(1, "N_PAGES", 1, 55);
        builder.AddColumn(0, "NOTES", 0, 0);
        // cp1252 texts: 0xC4 is A with diaeresis, 0xE4 its lower case.
        builder.AddRow(0, {{0, "Invoice \xC4rger"}, {100, "01.02.2026 Mo"}, {12, ""}, {0, "hidden match"}});
        builder.AddRow(1, {{0, "invoice march"}, {300, "03.02.2026 Mi"}, {3, ""}, {0, ""}});
        builder.AddRow(2, {{0, "Quote"}, {200, "02.02.2026 Di"}, {120, ""}, {0, ""}});
        result = builder.Build();
        list.Show(result.get());
    }

    CResultBlockBuilder builder;
    std::unique_ptr<CQueryResult> result;
    CResultList list;
};

TEST_F(RowFilter, KeepsRowsWhoseShownTextsContainTheTextInAnyCase)
{
    struct CCase {
        const char* text;
        std::vector<DWORD> records;  // in list order: newest first
    };
    const CCase cases[] = {
        {"", {1, 2, 0}},
        {"INVOICE", {1, 0}},
        {"voice m", {1}},
        {"\xC3\xA4rg", {0}},         // UTF-8 typed, folded against the cp1252 table text
        {"\xC3\x84RG", {0}},
        {"12", {2, 0}},              // number cells as the list shows them
        {"03.02", {1}},              // date cells as the locale formats them
        {"hidden", {}},              // columns the list does not show are not searched
        {"\xE2\x82\xAC", {}},        // text with no match
        {"\xE4\xB8\xAD", {}},        // text the tables' code page cannot hold
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.text);
        std::vector<const CResultRow*> matches;
        CRowFilter(test.text).Select(list.GetAllRows(), list.GetShownColumns(), matches);
        EXPECT_EQ(RecordsOf(matches), test.records);
    }
}

TEST_F(RowFilter, ListFilterSurvivesSortsRemovalsAndNewResults)
{
    ASSERT_TRUE(list.SetFilter("e"));
    EXPECT_TRUE(list.IsFiltered());
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 2, 0}));
    ASSERT_TRUE(list.SetFilter("inv"));
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 0}));
    EXPECT_EQ(list.GetAllRows().size(), 3u);

    list.SortBy(2);  // pages ascending: 3, 12
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 0}));
    EXPECT_EQ(RecordsOf(list.GetAllRows()), (std::vector<DWORD>{1, 0, 2}));

    // A removal names a shown row and takes it out of both.
    list.RemoveRow(1);
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1}));
    EXPECT_EQ(RecordsOf(list.GetAllRows()), (std::vector<DWORD>{1, 2}));

    list.Show(result.get());
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 0}));

    ASSERT_TRUE(list.SetFilter(""));
    EXPECT_FALSE(list.IsFiltered());
    EXPECT_EQ(RecordsOf(list.GetRows()), (std::vector<DWORD>{1, 2, 0}));
}

}  // namespace
